// Why the chat store did not open, as the chat list tells it: each cause from a real failure.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "chats/list/StoreFailureText.h"
#include "chats/repository/ChatRepositoryOpener.h"
#include "core/storage/LockAwareSecureStore.h"
#include "core/storage/SecureStore.h"
#include "core/text/AppStrings.h"
#include "data/store/DbKey.h"
#include "support/InMemorySecureStore.h"
#include "support/StoreTesting.h"

namespace orvel::chats {
namespace {

using test::awaitTask;
using test::InMemorySecureStore;

// Hands back whatever the step threw as an exception_ptr, so a caller can clean up first and
// rethrow or classify it later. A null result means the step ended without throwing.
std::exception_ptr failureOf(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ChatListStoreFailure, EachCauseIsNamedAndTheFileIsLeftAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvel_uu1.db"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Filler instead of an encrypted database, so opening it with the test key has to fail. The
    // file is closed before its bytes are read back, otherwise part of them could still sit in the
    // write buffer.
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    const QByteArray before = test::fileBytes(path);

    // This store works but holds nothing, which makes the missing key the only thing wrong in the
    // case that uses it.
    InMemorySecureStore empty;
    // A password store whose unlock was refused: it fails and stays locked.
    auto lockedInner = std::make_shared<InMemorySecureStore>();
    lockedInner->failAll = true;
    LockAwareSecureStore locked(
        lockedInner, []() -> QCoro::Task<KeyringLock> { co_return KeyringLock::locked; },
        std::make_shared<KeyringStatus>());
    InMemorySecureStore broken;
    broken.failAll = true;
    // A "folder" that is a plain file: nothing can be created in it, whoever runs the test.
    const QString blocked = dir.filePath(QStringLiteral("blocker"));
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    struct Case {
        const char* name;
        std::function<void()> open;
        StoreFailure cause;
        const char* text;
    };
    const Case cases[] = {
        {"no keyring", [&] { awaitTask(data::loadOrCreateDbKey(broken, QStringLiteral("u1"), path)); },
         StoreFailure::keyring, "Нет системного хранилища паролей (Secret Service)"},
        {"keyring stayed locked, no file yet",
         [&] {
             // The file named here is not created anywhere in the test, so the cause has to come
             // from the locked password store and not from a key missing beside an existing file.
             awaitTask(data::loadOrCreateDbKey(locked, QStringLiteral("u9"), dir.filePath(QStringLiteral("none.db"))));
         },
         StoreFailure::keyringLocked, "Хранилище паролей осталось заблокированным"},
        {"key missing for an existing file",
         [&] { awaitTask(data::loadOrCreateDbKey(empty, QStringLiteral("u1"), path)); }, StoreFailure::keyMissing,
         "Ключ от чатов на этом компьютере не найден"},
        {"file damaged",
         [&] {
             auto db = data::openEncryptedDatabase(path, test::kTestDbKey);
             // The error of the run is held back so the database can be closed first, and only
             // then rethrown for the loop below to classify. If nothing failed, the lambda returns
             // normally and the loop reports that.
             std::exception_ptr error = failureOf([&] { awaitTask(db->run([](data::DbSession&) {})); });
             awaitTask(db->close());
             if (error) std::rethrow_exception(error);
         },
         StoreFailure::damaged, "Файл чатов на этом компьютере повреждён"},
        {"folder not writable",
         [&] {
             auto db =
                 data::openEncryptedDatabase(QDir(blocked).filePath(QStringLiteral("orvel_uu2.db")), test::kTestDbKey);
             std::exception_ptr error = failureOf([&] { awaitTask(db->run([](data::DbSession&) {})); });
             awaitTask(db->close());
             if (error) std::rethrow_exception(error);
         },
         StoreFailure::folder, "Папка данных на этом компьютере недоступна для записи"},
        {"anything else", [] { throw std::runtime_error("odd"); }, StoreFailure::other,
         "Не удалось открыть чаты на этом компьютере."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null error ends the test at the next line, so the classification never receives an
        // empty pointer.
        const std::exception_ptr error = failureOf(c.open);
        ASSERT_TRUE(error) << "the open did not fail";
        EXPECT_EQ(storeFailureOf(error), c.cause);
        // The table holds only the opening words, so the advice after them can change without
        // touching this test. A mismatch prints the full text.
        EXPECT_TRUE(storeFailureText(storeFailureOf(error)).startsWith(QString::fromUtf8(c.text)))
            << storeFailureText(storeFailureOf(error)).toStdString();
    }
    // Compared once after the loop, because three of the cases are given this same path: no
    // keyring, key missing and file damaged.
    EXPECT_EQ(test::fileBytes(path), before) << "a store that cannot open never touches its file";
    EXPECT_TRUE(empty.entries.isEmpty()) << "no key is made over an existing file";
    EXPECT_TRUE(lockedInner->entries.isEmpty()) << "nor when the password store stayed locked";

    // The language is shared by the whole process, so Russian is put back at the end. The check in
    // between is an EXPECT, which lets the restoring line run even when the text differs.
    AppStrings::setCurrent(AppStrings::english());
    EXPECT_EQ(storeFailureText(StoreFailure::folder),
              QStringLiteral("The data folder on this computer cannot be written. Check its permissions."));
    AppStrings::setCurrent(AppStrings::russian());
}

}  // namespace
}  // namespace orvel::chats
