#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace orvel {
class Clock;
}

namespace orvel::chats {

// Where copies of files leave the application: the share folder for other programs and the user's
// Downloads folder, with the clock that ages the share folder. Injected so tests use their own.
struct FilePlaces {
    QString shareFolder;
    // The Downloads folder; empty when the platform has none.
    std::function<QString()> downloadsFolder;
    const Clock* clock = nullptr;  // the system clock when null

    // The private share folder and the platform's Downloads location.
    static FilePlaces system();
};

// "orvel_share" in the user's private runtime folder (the cache folder when there is none): where
// copies for other programs are written. Empty when neither exists.
QString shareFolderPath();

// Creates the folder when missing; true only when it is a real directory of this user, readable by
// no one else (its mode is set to 0700 when it is wider).
bool preparePrivateFolder(const QString& path);

// Copies in the share folder older than this are deleted whenever a new copy is written.
inline constexpr qint64 kShareFolderMaxAgeSecs = 24 * 60 * 60;

// Whether a file name ends in one of the program and shortcut extensions, Linux launchers and
// scripts included (case-insensitive, after trailing dots and blanks); a name without a dot never does.
bool isProgramOrShortcut(const QString& fileName);
// Whether a file may go to another program without a question: only a type known to be a
// document, media or an archive (by its last extension, case-insensitive). Every other name,
// programs, scripts, packages and names without an extension among them, is asked about first.
bool opensWithoutAsking(const QString& fileName);

// Writes `bytes` under the sanitised name into the share folder (created when missing), replacing a
// file of that name, after deleting the regular files there last modified more than 24 hours before
// `now`. The path written, or none when the copy cannot be written.
std::optional<QString> copyToShareFolder(const QString& shareFolder, const QString& name, const QByteArray& bytes,
                                         const QDateTime& now);

// Marks a file as coming from the internet ("[ZoneTransfer]" with ZoneId=3). Failures are ignored.
void markDownloadedFromInternet(const QString& path);
// The extended attribute that holds the mark: the "Zone.Identifier" stream as Samba stores streams.
inline constexpr const char* kInternetMarkAttribute = "user.DosStream.Zone.Identifier:$DATA";
inline constexpr const char* kInternetMarkText = "[ZoneTransfer]\r\nZoneId=3\r\n";

// Writes `bytes` into `folder` under `name`, or "base (n).ext" for the first n from 2 to 999 that is
// free; never replaces a file. The path written, or none when the folder is empty, every name is
// taken or writing fails.
std::optional<QString> writeUniqueDownload(const QString& folder, const QString& name, const QByteArray& bytes);

}  // namespace orvel::chats
