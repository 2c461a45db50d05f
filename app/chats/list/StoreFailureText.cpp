/*
 * Sorts an exception from opening the chat store into a StoreFailure and gives the sentence for
 * it. The two steps are separate, so a caller can act on the cause and build the text later, in
 * the language then in use. Unrecognised errors end as other, which has a general sentence.
 */
#include "chats/list/StoreFailureText.h"

#include "core/storage/KeyringText.h"
#include "core/storage/SecureStore.h"
#include "core/text/AppStrings.h"
#include "data/db/DbErrors.h"
#include "data/store/StoreErrors.h"

namespace orvel::chats {
namespace {

// SQLite result codes.
constexpr int kSqlitePerm = 3;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

}  // namespace

StoreFailure storeFailureOf(const std::exception_ptr& error) {
    // rethrow_exception must not be given a null pointer, so the case of no error is answered
    // before the try.
    if (!error) return StoreFailure::other;
    try {
        // Throwing the stored exception again is the way to reach its type. Handlers are tried
        // from the top, so a derived type has to stand above its base.
        std::rethrow_exception(error);
    } catch (const SecureStoreLockedError&) {
        return StoreFailure::keyringLocked;
    } catch (const SecureStoreError&) {
        return StoreFailure::keyring;
    } catch (const data::MissingKeyError&) {
        return StoreFailure::keyMissing;
    } catch (const data::DataFolderError&) {
        return StoreFailure::folder;
    } catch (const data::SqlError& e) {
        switch (e.code()) {
            // The text for this answer names both damage and a wrong key, as these codes don't
            // tell the two apart.
            case kSqliteNotADb:
            case kSqliteCorrupt:
                return StoreFailure::damaged;
            case kSqliteCantOpen:
            case kSqliteReadOnly:
            case kSqlitePerm:
                return StoreFailure::folder;
            default:
                return StoreFailure::other;
        }
    } catch (...) {
        return StoreFailure::other;
    }
}

QString storeFailureText(StoreFailure failure) {
    switch (failure) {
        case StoreFailure::keyring:
            return uiText(keyringMissingText);
        case StoreFailure::keyringLocked:
            return uiText(keyringLockedText);
        case StoreFailure::keyMissing:
            return uiText({u"Ключ от чатов на этом компьютере не найден в хранилище паролей. Файл чатов не тронут.",
                           u"The key to the chats on this computer is missing from the password store. The chats file "
                           u"was left untouched."});
        case StoreFailure::damaged:
            return uiText({u"Файл чатов на этом компьютере повреждён или не подходит к ключу. Файл не тронут.",
                           u"The chats file on this computer is damaged or does not match its key. The file was left "
                           u"untouched."});
        case StoreFailure::folder:
            return uiText({u"Папка данных на этом компьютере недоступна для записи. Проверьте права на неё.",
                           u"The data folder on this computer cannot be written. Check its permissions."});
        // There is no default label, so a compiler can warn when a new enumerator lacks a case;
        // other leaves the switch for the general sentence below.
        case StoreFailure::other:
            break;
    }
    return uiText({u"Не удалось открыть чаты на этом компьютере.", u"The chats on this computer could not be opened."});
}

}  // namespace orvel::chats
