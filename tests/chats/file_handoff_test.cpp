// Files that leave the application: programs and shortcuts are refused, copies for other programs go
// to the share folder (pruned after a day) and are marked as coming from the internet, saved files
// take a free name in Downloads and are never written over.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "DesktopFilesKit.h"
#include "chats/conversation/FileHandoff.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace orvel::chats {
namespace {

using engine::EncodableValue;
using test::awaitTask;
using Answer = test::FakeHost::Answer;

// A missing or unopenable file gives the same empty array as an empty file, so comparing the
// result with non-empty bytes also shows that the file exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and returns from this helper alone, so after a failure the
// calling test goes on to its next line. The file closes with the local object, so the bytes are
// on disk when the caller looks.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The internet mark of a file; none when the file system keeps no extended attributes.
std::optional<QByteArray> internetMark(const QString& path) {
#ifdef Q_OS_LINUX
    // A value longer than 256 bytes makes getxattr fail, and that ends in the same empty optional
    // as a missing mark.
    QByteArray value(256, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), kInternetMarkAttribute, value.data(), 256);
    if (n < 0) return std::nullopt;
    // getxattr returns the stored length, zeros included. Cutting to it removes the padding but
    // keeps a zero that belongs to the value.
    value.truncate(n);
    return value;
#else
    Q_UNUSED(path)
    return std::nullopt;
#endif
}

// Whether the folder's file system keeps user extended attributes at all.
bool keepsMarks(const QString& folder) {
#ifdef Q_OS_LINUX
    // Support depends on the file system behind the folder, so the check sets an attribute on a
    // real file there. The probe is removed again so that it does not turn up in later listings.
    const QString probe = folder + QStringLiteral("/.probe");
    writeFile(probe, "x");
    const bool kept = ::setxattr(QFile::encodeName(probe).constData(), "user.orvel.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return kept;
#else
    Q_UNUSED(folder)
    return false;
#endif
}

TEST(FileHandoff, ProgramsAndShortcutsByTheirLastExtension) {
    // Case does not matter, and trailing dots and spaces are dropped before the extension is
    // taken: "setup.exe." is judged as exe, while "archive." is left with no extension at all. A
    // bare "exe" has no dot and passes, but ".js" counts as having the extension js. The extension
    // must match whole, so "data.jsx" is not taken for js.
    const std::pair<const char*, bool> cases[] = {
        {"Setup.EXE", true},
        {"x.lnk", true},
        {"archive.tar.sh", true},
        {"report.settingcontent-ms", true},
        {"app.Application", true},
        {"photo.jpg", false},
        {"notes.exe.txt", false},
        {"README", false},
        {"exe", false},
        {".js", true},
        {"setup.exe.", true},
        {"setup.exe  ", true},
        {"data.jsx", false},
        {"", false},
        {"archive.", false},
        {"script.PS1", true},
        {"Game.AppImage", true},
        {"install.run", true},
        {"app.desktop", true},
        {"setup.bash", true},
        {"desktop", false},
        {"notes.runbook", false},
    };
    for (const auto& [name, program] : cases) EXPECT_EQ(isProgramOrShortcut(QString::fromUtf8(name)), program) << name;
}

TEST(FileHandoff, TheShareFolderIsPrivateAndOurs) {
    QTemporaryDir temp;
    // Qt reports the owner's rights and the current user's rights as separate flags. For a folder
    // the user owns both sets are present, so an exact comparison has to name both.
    const QFile::Permissions ownerOnly =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // The parent "a" does not exist yet, so the call has to create the whole path.
    const QString fresh = temp.filePath(QStringLiteral("a/orvel_share"));
    ASSERT_TRUE(preparePrivateFolder(fresh));
    EXPECT_EQ(QFileInfo(fresh).permissions(), ownerOnly);

    const QString wide = temp.filePath(QStringLiteral("wide"));
    ASSERT_TRUE(QDir().mkpath(wide));
    ASSERT_TRUE(QFile::setPermissions(wide, ownerOnly | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup));
    EXPECT_TRUE(preparePrivateFolder(wide));
    EXPECT_EQ(QFileInfo(wide).permissions(), ownerOnly) << "a folder others could read is closed first";

    const QString link = temp.filePath(QStringLiteral("link"));
    // The link leads to the folder that was just accepted, so the refusal can only be due to the
    // link itself.
    ASSERT_TRUE(QFile::link(wide, link));
    EXPECT_FALSE(preparePrivateFolder(link)) << "a link could point anywhere";
    const QString plain = temp.filePath(QStringLiteral("plain"));
    writeFile(plain, "x");
    EXPECT_FALSE(preparePrivateFolder(plain));
    EXPECT_FALSE(preparePrivateFolder(QString()));
}

// The kit brings the fake host, the temporary folders and the injected clock. GoogleTest builds a
// new fixture for each test, so folders and recorded calls start out empty.
class HandoffFolder : public ::testing::Test, public test::DesktopFilesKit {};

TEST_F(HandoffFolder, OpeningAProgramOrShortcutWritesNothingAndAsksNobody) {
    // The host would agree to open, so a false result has to come from the check made before the
    // host is asked.
    host.on(QStringLiteral("openWith"), Answer::of(EncodableValue(true)));
    for (const char* name : {"Setup.EXE", "x.lnk", "start.exe "}) {
        EXPECT_FALSE(awaitTask(files->openExternally(QString::fromUtf8(name), "MZ")));
    }
    EXPECT_TRUE(shareFiles().isEmpty());
    // The refusal comes before the share folder is prepared: not even an empty folder is left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("orvel_share"))));
    EXPECT_TRUE(host.calls().isEmpty());
}

TEST_F(HandoffFolder, OnlyKnownDocumentMediaAndArchiveTypesOpenWithoutAQuestion) {
    host.on(QStringLiteral("openWith"), Answer::of(EncodableValue(true)));
    // The list mixes scripts, packages, names without an extension and an unknown one. An
    // extension that nobody has listed, such as "xyz", leads to a question too, so the rule works
    // from the known types and not from the dangerous ones.
    for (const char* name :
         {"install.py", "pkg.deb", "pkg.rpm", "run.pl", "x.desktop", "Makefile", "notes.", "a.xyz"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(opensWithoutAsking(QString::fromUtf8(name)));
        EXPECT_FALSE(awaitTask(files->openExternally(QString::fromUtf8(name), "#!")));
    }
    EXPECT_TRUE(shareFiles().isEmpty()) << "nothing is written before the question";
    EXPECT_TRUE(host.calls().isEmpty());
    for (const char* name : {"Report.PDF", "photo.jpeg", "song.mp3", "film.mkv", "box.7z", "table.xlsx"})
        EXPECT_TRUE(opensWithoutAsking(QString::fromUtf8(name))) << name;
    // The last argument says that the user has already been asked. It lets unknown types through,
    // as the next test shows, but does not lift the refusal of programs.
    EXPECT_FALSE(awaitTask(files->openExternally(QStringLiteral("setup.exe"), "MZ", true)))
        << "a program is refused even after a question";
}

TEST_F(HandoffFolder, AFileWithoutADotIsCopiedMarkedAndOfferedOnceAsked) {
    host.on(QStringLiteral("openWith"), Answer::of(EncodableValue(true)));
    // The name carries a path that climbs out of the folder. Its last part alone may be used, or
    // the copy would land beside the share folder instead of inside it.
    ASSERT_TRUE(awaitTask(files->openExternally(QStringLiteral("../notes/Makefile"), "all:\n", true)));
    const engine::MethodCall* call = onlyCall(QStringLiteral("openWith"));
    ASSERT_TRUE(call);
    const QString path = textArgument(*call, "path");
    EXPECT_EQ(QFileInfo(path).absolutePath(),
              QFileInfo(temp.filePath(QStringLiteral("orvel_share"))).absoluteFilePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Makefile"));
    EXPECT_EQ(readFile(path), QByteArray("all:\n"));
    EXPECT_EQ(shareFiles(), QStringList{QStringLiteral("Makefile")}) << "the mark is no file of its own";
    if (keepsMarks(temp.path())) {
        // The text is 14 + 2 + 8 + 2 = 26 bytes, given as an explicit length, and the stored value
        // ends with one zero byte more, 27 in total.
        EXPECT_EQ(internetMark(path), QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n", 26) + '\0');
    }

    // The same name again replaces the copy.
    ASSERT_TRUE(awaitTask(files->openExternally(QStringLiteral("Makefile"), "new", true)));
    // The path still comes from the first call, so finding the new bytes there shows that the
    // second copy went to the same place and took no number.
    EXPECT_EQ(readFile(path), QByteArray("new"));
    EXPECT_EQ(shareFiles().size(), 1);
}

TEST_F(HandoffFolder, OpeningIsFalseWhenTheHostRefusesOrIsMissing) {
    host.on(QStringLiteral("openWith"), Answer::of(EncodableValue(false)));
    EXPECT_FALSE(awaitTask(files->openExternally(QStringLiteral("a.pdf"), "%PDF")));
    host.on(QStringLiteral("openWith"), Answer::error(QStringLiteral("failed")));
    EXPECT_FALSE(awaitTask(files->openExternally(QStringLiteral("a.pdf"), "%PDF")));
    AttachmentSource hostless(nullptr, places());
    EXPECT_FALSE(awaitTask(hostless.openExternally(QStringLiteral("a.pdf"), "%PDF")));
    // The copy stays when opening fails, and attempts under the same name share one file.
    EXPECT_EQ(shareFiles(), QStringList{QStringLiteral("a.pdf")});
}

TEST_F(HandoffFolder, TheShareFolderLosesCopiesOlderThanADay) {
    const QString share = temp.filePath(QStringLiteral("orvel_share"));
    ASSERT_TRUE(QDir().mkpath(share + QStringLiteral("/inner")));
    // Ages are counted from the injected clock, so the result does not depend on when the test
    // runs.
    const QDateTime now = time.now();
    const std::pair<const char*, qint64> aged[] = {
        {"old.txt", 25 * 3600}, {".hidden-old", 30 * 3600}, {"young.txt", 23 * 3600}, {"fresh.txt", 0}};
    for (const auto& [name, age] : aged) {
        const QString path = share + u'/' + QString::fromLatin1(name);
        writeFile(path, "x");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The time is set after the content is written, because writing would move the
        // modification time forward again.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-age), QFileDevice::FileModificationTime));
    }
    // At 48 hours this file is well past the limit, so a pruning that went into subfolders would
    // remove it.
    writeFile(share + QStringLiteral("/inner/old-inside.txt"), "x");
    QFile inner(share + QStringLiteral("/inner/old-inside.txt"));
    ASSERT_TRUE(inner.open(QIODevice::ReadWrite));
    ASSERT_TRUE(inner.setFileTime(now.addSecs(-48 * 3600), QFileDevice::FileModificationTime));
    inner.close();

    // Pruning is part of making a copy and uses the time passed in: 25 and 30 hours are over the
    // limit, 23 hours is not.
    const std::optional<QString> copy = copyToShareFolder(share, QStringLiteral("new.bin"), "b", now);
    ASSERT_TRUE(copy);
    QStringList left = shareFiles();
    left.sort();
    EXPECT_EQ(left, (QStringList{"fresh.txt", "new.bin", "young.txt"}));
    EXPECT_TRUE(QFileInfo::exists(share + QStringLiteral("/inner/old-inside.txt"))) << "not recursive";

    // Two hours later by the injected clock, the next copy takes the young one along.
    time.advance(2 * 3600 * 1000);
    // young.txt is now 23 + 2 = 25 hours old and goes, fresh.txt is 2 hours old and stays. Copying
    // and pruning happen even though the open itself fails.
    EXPECT_FALSE(awaitTask(files->openExternally(QStringLiteral("later.txt"), "l"))) << "the host has no openWith";
    left = shareFiles();
    left.sort();
    EXPECT_EQ(left, (QStringList{"fresh.txt", "later.txt", "new.bin"}));
}

TEST_F(HandoffFolder, SavedFilesTakeTheFirstFreeNumber) {
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        const char* written;
    };
    // Numbers start at 2 and the lowest free one wins, so a gap is filled: with "report (3).pdf"
    // present the result is still "report (2).pdf". The number goes before the last dot, which
    // splits "archive.tar.gz" into "archive.tar" and "gz". A dot at the very start does not begin
    // an extension, so ".bashrc" gets its number at the end.
    const Case cases[] = {
        {"report.pdf", {}, "report.pdf"},
        {"report.pdf", {"report.pdf", "report (2).pdf"}, "report (3).pdf"},
        {"report.pdf", {"report.pdf", "report (3).pdf"}, "report (2).pdf"},
        {"README", {"README"}, "README (2)"},
        {".bashrc", {".bashrc"}, ".bashrc (2)"},
        {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (2).gz"},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case has a folder of its own, since files left by one case would shift the numbers
        // of the next.
        const QString folder = temp.filePath(QStringLiteral("round%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* existing : c.existing) writeFile(folder + u'/' + QString::fromUtf8(existing), "old");
        const std::optional<QString> path = writeUniqueDownload(folder, QString::fromUtf8(c.name), "new");
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(QFileInfo(*path).fileName(), QString::fromUtf8(c.written)) << c.name;
        EXPECT_EQ(readFile(*path), QByteArray("new"));
        for (const char* existing : c.existing)
            EXPECT_EQ(readFile(folder + u'/' + QString::fromUtf8(existing)), QByteArray("old")) << existing;
    }
}

TEST_F(HandoffFolder, WhenEveryNumberIsTakenNothingIsWrittenOver) {
    const QString folder = temp.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/a.txt"), "old");
    // Together with a.txt this makes 1 + 998 = 999 files. The count checked below stays at 999, so
    // the search gives up and does not go on to "a (1000).txt".
    for (int n = 2; n <= 999; ++n) writeFile(folder + QStringLiteral("/a (%1).txt").arg(n), "old");
    EXPECT_FALSE(writeUniqueDownload(folder, QStringLiteral("a.txt"), "new"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 999);
    EXPECT_EQ(readFile(folder + QStringLiteral("/a.txt")), QByteArray("old"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/a (999).txt")), QByteArray("old"));
    EXPECT_FALSE(writeUniqueDownload(QString(), QStringLiteral("a.txt"), "new")) << "no Downloads folder";
}

TEST_F(HandoffFolder, StoringSavesUnderTheSanitisedNameAndRevealsIt) {
    host.on(QStringLiteral("reveal"), Answer::of(EncodableValue(false)));
    // The Windows path is cut to its last part and the character "|" becomes "_". The task returns
    // the folder's display name, not a path, and does so although the host answers the reveal with
    // false.
    const std::optional<QString> folder =
        awaitTask(files->storeInDownloads(QStringLiteral("C:\\x\\re|port.pdf"), "%PDF"));
    ASSERT_EQ(folder, QStringLiteral("Загрузки"));
    const QString saved = downloadsFolder + QStringLiteral("/re_port.pdf");
    EXPECT_EQ(readFile(saved), QByteArray("%PDF"));
    // The reveal call may reach the host after the save has finished, so the test waits for it
    // instead of looking at once.
    ASSERT_TRUE(test::spinUntil([&] { return onlyCall(QStringLiteral("reveal")) != nullptr; }));
    EXPECT_EQ(textArgument(*onlyCall(QStringLiteral("reveal")), "path"), saved);
    if (keepsMarks(downloadsFolder)) {
        EXPECT_TRUE(internetMark(saved));
    }

    // Saving the same name again takes the next number.
    EXPECT_TRUE(awaitTask(files->storeInDownloads(QStringLiteral("re_port.pdf"), "%PDF2")));
    EXPECT_EQ(readFile(downloadsFolder + QStringLiteral("/re_port (2).pdf")), QByteArray("%PDF2"));

    // Without a folder the task returns nothing, so the caller can tell a failed save from a
    // finished one.
    downloadsFolder.clear();
    EXPECT_FALSE(awaitTask(files->storeInDownloads(QStringLiteral("b.pdf"), "x")));
}

}  // namespace
}  // namespace orvel::chats
