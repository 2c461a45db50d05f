// The stand-in file sender over a real repository: files become file messages with local
// attachments under the size limits, the caption on the last one only.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "RepositoryKit.h"
#include "chats/conversation/LocalFileSender.h"
#include "support/QtPrinters.h"

namespace orvel {
namespace {

using test::awaitTask;

class LocalFiles : public ::testing::Test {
protected:
    LocalFiles() {
        kit.addChat(QStringLiteral("dm:ann:me"), QStringLiteral("Анна"), QStringLiteral("ann"));
    }
    // A copy: GCC 12 moves a member named in co_return.
    LocalFileSender sender{[this]() -> QCoro::Task<std::shared_ptr<ChatRepository>> {
        std::shared_ptr<ChatRepository> repository = kit.repo;
        co_return repository;
    }};
    test::RepositoryKit kit;
};

TEST_F(LocalFiles, PickedFilesGoAsFileMessagesWithTheCaptionOnTheLast) {
    std::vector<PickedFile> files{{"a.png", QByteArray("png")}, {"b.pdf", QByteArray("pdf!")},
                                  {"big.png", QByteArray(20 * 1024 * 1024 + 1, 'x')}, {"c.txt", QByteArray("c")}};
    const FileBatchResult result = awaitTask(sender.sendFilesToChat("dm:ann:me", files, false, QStringLiteral("подпись")));
    EXPECT_EQ(result.sent, 3);
    EXPECT_EQ(result.failures, QStringList{QStringLiteral("big.png — не прочитать или больше 20 МБ")});
    const std::vector<MessageRow> stored = kit.messages(QStringLiteral("dm:ann:me"));
    ASSERT_EQ(stored.size(), 3u);
    QMap<QString, QString> byName;  // name -> kind and body
    for (const MessageRow& m : stored) {
        const std::optional<Attachment> a = parseStoredAttachment(m.attachment);
        ASSERT_TRUE(a);
        byName.insert(a->name, a->kind + QLatin1Char('|') + m.body);
    }
    EXPECT_EQ(byName.value("a.png"), QStringLiteral("photo|"));
    EXPECT_EQ(byName.value("b.pdf"), QStringLiteral("file|"));
    EXPECT_EQ(byName.value("c.txt"), QStringLiteral("file|подпись"));

    // As files: the photo goes as a file, and a large photo is held to the file limit.
    std::vector<PickedFile> large{files[2]};
    const FileBatchResult asFiles = awaitTask(sender.sendFilesToChat("dm:ann:me", large, true, QString()));
    EXPECT_EQ(asFiles.sent, 1);
    EXPECT_TRUE(asFiles.failures.isEmpty());
}

TEST_F(LocalFiles, PendingPathsAreReadFromDiskAndMissingOnesReported) {
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("report.pdf"));
    QFile file(doc);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    const FileBatchResult result =
        awaitTask(sender.sendPickedFiles("dm:ann:me", {doc, dir.filePath(QStringLiteral("gone.png"))}));
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.failures, QStringList{QStringLiteral("gone.png — не прочитать или больше 20 МБ")});
    const std::vector<MessageRow> stored = kit.messages(QStringLiteral("dm:ann:me"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(parseStoredAttachment(stored[0].attachment)->name, QStringLiteral("report.pdf"));
    EXPECT_EQ(parseStoredAttachment(stored[0].attachment)->size, 4);
}

}  // namespace
}  // namespace orvel
