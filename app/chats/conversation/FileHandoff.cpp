/*
 * Judges file names by their extension alone and writes copies of files to two places with
 * different rules. The share folder is made private, cleared of old copies and written to within
 * one call of copyToShareFolder, which replaces a file of the same name. writeUniqueDownload
 * instead searches for a free numbered name and replaces nothing. Both writers return the path, or
 * nullopt on failure, so a caller marks or opens a file only after checking the result.
 */
#include "chats/conversation/FileHandoff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <array>

#include "chats/ChatsLog.h"
#include "core/async/Clock.h"
#include "data/store/Attachment.h"

#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orvel::chats {

namespace {

// Entries are lower case and without the dot, because the name's extension is lowered before it is
// compared. The array size must equal the number of entries: a larger size would leave null
// pointers at the end.
constexpr std::array<const char*, 42> kProgramExtensions{
    "exe", "msi", "bat",  "cmd",     "com",    "scr",         "pif",
    "cpl", "ps1", "psm1", "vbs",     "vbe",    "js",          "jse",
    "wsf", "wsh", "hta",  "lnk",     "reg",    "jar",         "dll",
    "sys", "msc", "msp",  "appx",    "msix",   "apk",         "xapk",
    "dmg", "pkg", "app",  "command", "sh",     "iso",         "img",
    "vhd", "url", "scf",  "inf",     "gadget", "application", "settingcontent-ms"};
// What a Linux desktop runs when a file is opened: launchers, self-running images and shell scripts.
constexpr std::array<const char*, 8> kLinuxProgramExtensions{"desktop", "appimage", "run", "bash",
                                                             "zsh",     "ksh",      "csh", "fish"};

// What another program may open straight from a chat: documents, media and archives.
constexpr std::array<const char*, 52> kOpenableExtensions{
    "pdf",  "txt",  "md",   "rtf", "csv", "odt", "ods",  "odp", "doc",  "docx", "xls",  "xlsx", "ppt",
    "pptx", "epub", "djvu", "ics", "vcf", "jpg", "jpeg", "png", "gif",  "webp", "heic", "heif", "bmp",
    "tif",  "tiff", "avif", "mp3", "m4a", "aac", "ogg",  "oga", "opus", "flac", "wav",  "mp4",  "m4v",
    "mov",  "webm", "mkv",  "avi", "3gp", "zip", "rar",  "7z",  "tar",  "gz",   "bz2",  "xz",   "tgz"};

// Age is taken from the modification time. With `now` at Tuesday 12:00 the cut-off is Monday
// 12:00; a file modified exactly then stays, one second earlier goes.
void pruneOldCopies(const QDir& folder, const QDateTime& now) {
    const QDateTime cutOff = now.addSecs(-kShareFolderMaxAgeSecs);
    // Hidden files are aged too, while symbolic links and subfolders are left alone. The list is a
    // snapshot, so removing files inside the loop does not disturb it.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files)
        if (file.lastModified() < cutOff) QFile::remove(file.absoluteFilePath());
}

// The order matters: flush() hands Qt's own buffer to the system, and only bytes already there can
// be forced to the device by fsync(). Outside Linux the flush is the only step.
bool syncToDisk(QFile& file) {
    if (!file.flush()) return false;
#ifdef Q_OS_LINUX
    if (::fsync(file.handle()) != 0) return false;
#endif
    return true;
}

}  // namespace

QString shareFolderPath() {
    // The user's runtime folder is private to the user; the cache folder is the fallback.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // An empty path makes preparePrivateFolder return false, so copyToShareFolder then writes
    // nothing.
    if (base.isEmpty()) return QString();
    return QDir(base).filePath(QStringLiteral("orvel_share"));
}

bool preparePrivateFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo before(path);
    if (!before.exists() && !QDir().mkpath(path)) return false;
    // A second QFileInfo is needed, because the first was taken before the folder may have been
    // created and can hold cached answers.
    const QFileInfo info(path);
    // isDir() follows links, so a link to a directory would pass it; the link itself has to be
    // refused separately.
    if (info.isSymLink() || !info.isDir()) return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid()) return false;
#endif
    // Qt on Unix reports the owner's rights and the current user's rights as separate bits. For a
    // folder of this user both sets are present, so the exact comparison below needs both.
    const QFile::Permissions ownerOnly =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    if (info.permissions() != ownerOnly && !QFile::setPermissions(path, ownerOnly)) return false;
    // The mode is read again from the disk, since some file systems accept the change without
    // keeping it.
    return QFileInfo(path).permissions() == ownerOnly;
}

FilePlaces FilePlaces::system() {
    FilePlaces places;
    places.shareFolder = shareFolderPath();
    // The location is looked up when the function is called, while the share folder above is fixed
    // once here.
    places.downloadsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); };
    return places;
}

bool isProgramOrShortcut(const QString& fileName) {
    // Trailing dots and blanks are dropped first: file systems and sanitising drop them too, and
    // "setup.exe." must not pass as a name without an extension.
    qsizetype length = fileName.size();
    while (length > 0 && (fileName[length - 1] == u'.' || fileName[length - 1].isSpace())) --length;
    const QStringView name = QStringView(fileName).left(length);
    // Only the last extension counts: "Photo.jpg.EXE. " is first cut to "Photo.jpg.EXE" and then
    // gives "exe". A leading dot counts as well, so ".exe" is a program name.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString extension = name.mid(dot + 1).toString().toLower();
    for (const char* program : kProgramExtensions)
        if (extension == QLatin1String(program)) return true;
    for (const char* program : kLinuxProgramExtensions)
        if (extension == QLatin1String(program)) return true;
    return false;
}

bool opensWithoutAsking(const QString& fileName) {
    // Programs are ruled out first, with trailing dots and blanks ignored. The search below works
    // on the name as given, so "report.pdf." has an empty extension and is asked about.
    if (isProgramOrShortcut(fileName)) return false;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return false;
    const QString extension = fileName.mid(dot + 1).toLower();
    for (const char* known : kOpenableExtensions)
        if (extension == QLatin1String(known)) return true;
    return false;
}

std::optional<QString> copyToShareFolder(const QString& shareFolder, const QString& name, const QByteArray& bytes,
                                         const QDateTime& now) {
    QDir folder(shareFolder);
    // This check comes before the pruning, so nothing is deleted in a folder that fails it.
    if (!preparePrivateFolder(shareFolder)) {
        qCWarning(lcChats) << "the share folder is missing, not ours or not private";
        return std::nullopt;
    }
    pruneOldCopies(folder, now);
    const QString path = folder.filePath(data::sanitizeFileName(name));
    // QSaveFile writes to a temporary file and commit() renames it into place. Another program
    // sees either the former copy or the complete new one, and a return before the commit leaves
    // the former copy as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcChats) << "cannot write a copy into the share folder";
        return std::nullopt;
    }
    return path;
}

void markDownloadedFromInternet(const QString& path) {
#ifdef Q_OS_LINUX
    // Samba keeps a stream's bytes followed by one NUL in the attribute.
    const QByteArray value = QByteArray(kInternetMarkText) + '\0';
    // The flag 0 creates the attribute or replaces one that is already there. The size passed
    // includes the closing NUL.
    if (::setxattr(QFile::encodeName(path).constData(), kInternetMarkAttribute, value.constData(), size_t(value.size()),
                   0) != 0)
        qCDebug(lcChats) << "the file system keeps no internet mark";
#else
    Q_UNUSED(path)
#endif
}

std::optional<QString> writeUniqueDownload(const QString& folder, const QString& name, const QByteArray& bytes) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) return std::nullopt;
    const QDir dir(folder);
    // The number goes before the last extension: "a.tar.gz" becomes "a.tar (2).gz". A dot in first
    // place does not start an extension, so ".profile" becomes ".profile (2)".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = dir.filePath(n == 1 ? name : base + QStringLiteral(" (%1)").arg(n) + extension);
        // exists() follows links and is false for a link whose target is gone, so links are tested
        // separately to count such a name as taken.
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()) continue;
        QFile file(candidate);
        // NewOnly makes the open fail when the file exists, which closes the gap between the test
        // above and the creation. Without it a file made in that moment would be overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(candidate)) continue;  // taken meanwhile
            qCWarning(lcChats) << "cannot write into the Downloads folder";
            return std::nullopt;
        }
        // A short write or failed sync removes the partial file, so a returned path stands for
        // complete contents.
        if (file.write(bytes) != bytes.size() || !syncToDisk(file)) {
            file.close();
            file.remove();
            qCWarning(lcChats) << "cannot write into the Downloads folder";
            return std::nullopt;
        }
        return candidate;
    }
    qCWarning(lcChats) << "every numbered name in the Downloads folder is taken";
    return std::nullopt;
}

}  // namespace orvel::chats
