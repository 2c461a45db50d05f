// Files end to end: two signed-in installations over the test backend's relay and media service.
// A sends a file from disk, B gets its message, downloads it through a cut, resumes, and saves or
// opens it; without a server files stay on the device under local ids.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QQuickItem>

#include "DesktopFilesKit.h"
#include "RelayInstallation.h"
#include "TestImages.h"
#include "chats/repository/ChatRepository.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"
#include "media/download/AttachmentDownloadState.h"
#include "media/download/ViewerActions.h"
#include "media/send/FileReader.h"
#include "media/send/MediaFileSender.h"
#include "support/TestBackendMedia.h"

namespace orvel::media {
namespace {

using test::awaitTask;
using test::spinUntil;
using Answer = test::FakeHost::Answer;

// Byte i is (131·i + i/7) mod 251: 0 gives 0, 1 gives 131, 2 gives 11, and 7 gives 918 mod 251 =
// 165. The i/7 term stretches the repeat from 251 bytes to 1757, so a piece dropped or doubled
// where a download resumes shows up in the digest.
QByteArray roadPattern(qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) out[i] = char((i * 131 + i / 7) % 251);
    return out;
}

// Comparing digests keeps a mismatch report at 32 bytes instead of printing megabytes of content.
QByteArray sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// One signed-in client with a bytes cache of its own. The two clients of a test share no cache, so
// what the receiver holds has come to it through the service.
struct Installation : test::RelayInstallation {
    using RelayInstallation::RelayInstallation;

    // Builds a sender over this client's repository and cache but with the caller's api. The
    // reader is the real disk reader, so paths given to the sender must exist.
    MediaFileSender sender(std::shared_ptr<MediaApi> api) {
        MediaFileSender::Services s;
        // The init capture takes its own reference to the repository, so the sender keeps working
        // on it without going back to this object.
        s.repository = [r = repo]() -> QCoro::Task<std::shared_ptr<chats::ChatRepository>> {
            std::shared_ptr<chats::ChatRepository> copy = r;  // GCC 12 moves a capture named in co_return
            co_return copy;
        };
        s.api = std::move(api);
        s.cache = cache;
        s.reader = readFileUpTo;
        return MediaFileSender(std::move(s));
    }
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
};

// Holds what both clients share: one backend, one media service and one fake time. The snacks list
// gathers the texts the viewer actions show, and the tests compare it whole, so an extra message
// fails them too.
class MediaRoadTest : public ::testing::Test, public test::DesktopFilesKit {
protected:
    // The relay is on before a test body builds its clients, which then wait to be connected.
    MediaRoadTest() { backend.enableRelay(); }

    // Uses EXPECT because the ASSERT macros return void and cannot stand in a function that
    // returns a value. The file is closed, and so flushed, when the function returns, before the
    // path is read by a sender.
    QString writeDiskFile(const QString& name, const QByteArray& bytes) {
        const QString path = temp.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Stores the contact first, then opens the chat for the same id. That id is the account the
    // second client signs in with, which is how the message reaches it.
    QString directChat(Installation& from) {
        awaitTask(from.repo->upsertContact(
            chats::Contact{QStringLiteral("bob"), QStringLiteral("Боб"), std::nullopt, std::nullopt, false, false}));
        return awaitTask(from.repo->ensureDirectChat(QStringLiteral("bob")));
    }
    // The callback captures the fixture and the item is a member of it, so a context must not
    // outlive the test.
    ViewerContext viewerOf(std::shared_ptr<AttachmentDownloadState> download) {
        return ViewerContext{std::move(download), QPointer<QQuickItem>(&viewer),
                             [this](QString text) { snacks << text; }, QString()};
    }

    // Declared before the media service, which is constructed on this backend's HTTP side and is
    // destroyed before it.
    test::TestBackend backend;
    test::TestMediaService media{backend.http()};
    test::FakeTime netTime;
    QQuickItem viewer;
    QStringList snacks;
};

TEST_F(MediaRoadTest, AFileSentByOneClientIsResumedAfterACutAndSavedOrOpenedOnTheOther) {
    Installation ann(backend, netTime, QStringLiteral("ann"), QStringLiteral("ann-pc"));
    Installation bob(backend, netTime, QStringLiteral("bob"), QStringLiteral("bob-pc"));
    // The file message travels over the relay, so both ends are connected before anything is sent.
    ASSERT_TRUE(spinUntil([&] { return ann.tvk->connected() && bob.tvk->connected(); }));
    const QString chat = directChat(ann);

    // 5,242,897 bytes: long enough to be cut midway, and 17 past a whole mebibyte, so the tail is
    // an odd-sized piece.
    const QByteArray content = roadPattern(5 * 1024 * 1024 + 17);
    const QString path = writeDiskFile(QStringLiteral("Отчёт за год.pdf"), content);
    MediaFileSender annSender = ann.sender(std::make_shared<MediaApi>(ann.apiClient));
    const chats::FileBatchResult result = awaitTask(annSender.sendPickedFiles(chat, {path}), 30000);
    ASSERT_EQ(result.sent, 1) << result.failures.join(u'\n').toStdString();
    EXPECT_EQ(media.blobPuts(), 1);

    // B stores the file message; the attachment names a file the service holds.
    ASSERT_TRUE(spinUntil([&] { return bob.messages().size() == 1; }, 10000));
    const std::optional<data::Attachment> attachment = data::parseStoredAttachment(bob.messages().front().attachment);
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->name, QStringLiteral("Отчёт за год.pdf"));
    EXPECT_EQ(attachment->size, content.size());
    EXPECT_EQ(attachment->mime, QStringLiteral("application/pdf"));
    EXPECT_TRUE(media.holds(attachment->id));

    // The first download breaks off; a second start resumes after what arrived.
    media.cutNextDownloads(1, 1024 * 1024 + 3);
    // Built on the receiver's own api client and cache. It is shared because the viewer contexts
    // below hold the same download.
    auto download =
        std::make_shared<AttachmentDownloadState>(*attachment, std::make_shared<MediaApi>(bob.apiClient), bob.cache);
    download->start();
    // The phase is already loading when start returns; otherwise the wait below could end at once
    // on the phase before the start.
    EXPECT_EQ(download->phase(), LoadPhase::loading);
    ASSERT_TRUE(spinUntil([&] { return download->phase() != LoadPhase::loading; }, 20000));
    EXPECT_EQ(download->phase(), LoadPhase::failed);
    EXPECT_EQ(download->errorText(), QStringLiteral("Нет связи. Проверьте интернет."));
    // The cut is set at 1,048,579 bytes, but fewer may have been taken in when the connection
    // broke. The real count is kept and the resume is checked against it.
    const qint64 afterCut = download->received();
    EXPECT_GT(afterCut, 0);
    EXPECT_LE(afterCut, 1024 * 1024 + 3);
    // The file is acknowledged only when it is complete: none after the cut, one after the second
    // start.
    EXPECT_EQ(media.acknowledgements(attachment->id), 0);

    download->start();
    // Read before events run again, so no new bytes can have been added to the count yet.
    EXPECT_EQ(download->received(), afterCut) << "progress starts where the cut left it";
    ASSERT_TRUE(spinUntil([&] { return download->phase() != LoadPhase::loading; }, 20000));
    ASSERT_EQ(download->phase(), LoadPhase::done) << download->errorText().toStdString();
    EXPECT_EQ(sha256(*download->bytes()), sha256(content));
    // One cut request and one resumed request; a restart from zero would show in the Range header
    // checked next.
    EXPECT_EQ(media.downloads(attachment->id), 2);
    // Offsets in a Range header count from zero, so the number of bytes held is also the first one
    // missing: with 1,048,579 received the header is "bytes=1048579-".
    EXPECT_EQ(backend.http().requestsTo("/media/v1/files/" + attachment->id.toLatin1()).last().header("range"),
              "bytes=" + QByteArray::number(afterCut) + "-");
    EXPECT_EQ(media.acknowledgements(attachment->id), 1);
    EXPECT_FALSE(bob.cache->lookup(attachment->id)) << "only photos are cached";

    // Saved into Downloads and opened with another program, from the downloaded bytes.
    host.on(QStringLiteral("openWith"), Answer::of(engine::EncodableValue(true)));
    awaitTask(saveFromViewer(viewerOf(download), files));
    EXPECT_EQ(snacks, QStringList{QStringLiteral("Сохранено: Загрузки")});
    QFile saved(QDir(downloadsFolder).filePath(attachment->name));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(sha256(saved.readAll()), sha256(content));
    awaitTask(openInOtherApp(viewerOf(download), files));
    EXPECT_EQ(snacks.size(), 1) << "an accepted open shows nothing";
    const engine::MethodCall* open = onlyCall(QStringLiteral("openWith"));
    ASSERT_TRUE(open);
    // The path is taken from the recorded host call, so the bytes checked are those the other
    // program would be given.
    QFile copy(textArgument(*open, "path"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(sha256(copy.readAll()), sha256(content));

    // The same content again is not uploaded twice.
    const chats::FileBatchResult again = awaitTask(annSender.sendPickedFiles(chat, {path}), 30000);
    // Both sends count as uploads, but the blob was put once: the second send reuses what the
    // service holds.
    EXPECT_EQ(again.sent, 1);
    EXPECT_EQ(media.uploads(), 2);
    EXPECT_EQ(media.blobPuts(), 1);
}

TEST_F(MediaRoadTest, APhotoArrivesAsAPhotoAndAProgramIsNeverOpened) {
    Installation ann(backend, netTime, QStringLiteral("ann"), QStringLiteral("ann-pc"));
    Installation bob(backend, netTime, QStringLiteral("bob"), QStringLiteral("bob-pc"));
    ASSERT_TRUE(spinUntil([&] { return ann.tvk->connected() && bob.tvk->connected(); }));
    const QString chat = directChat(ann);

    const QByteArray png = test::pngOf(64, 32);
    MediaFileSender annSender = ann.sender(std::make_shared<MediaApi>(ann.apiClient));
    // The false argument lets the picture go as a photo rather than as a plain file.
    const chats::FileBatchResult result =
        awaitTask(annSender.sendFilesToChat(chat,
                                            {chats::PickedFile{QStringLiteral("sea.png"), png},
                                             chats::PickedFile{QStringLiteral("Setup.exe"), QByteArray("MZ")}},
                                            false, QStringLiteral("море")));
    ASSERT_EQ(result.sent, 2);
    ASSERT_TRUE(spinUntil([&] { return bob.messages().size() == 2; }, 10000));
    std::vector<data::Attachment> got;
    for (const data::MessageRow& m : bob.messages()) got.push_back(*data::parseStoredAttachment(m.attachment));
    // Messages may be stored in either order. "photo" sorts after "file", so descending order puts
    // the photo at index 0 and the program at 1.
    std::sort(got.begin(), got.end(),
              [](const data::Attachment& a, const data::Attachment& b) { return a.kind > b.kind; });
    ASSERT_EQ(got[0].kind, QStringLiteral("photo"));
    ASSERT_TRUE(got[0].thumb) << "the preview travels with the message";

    auto photo =
        std::make_shared<AttachmentDownloadState>(got[0], std::make_shared<MediaApi>(bob.apiClient), bob.cache);
    photo->start();
    ASSERT_TRUE(spinUntil([&] { return photo->phase() == LoadPhase::done; }, 10000));
    // The full original bytes land in the receiver's cache, not the small preview that came with
    // the message.
    EXPECT_EQ(bob.cache->lookup(got[0].id), png);

    auto program =
        std::make_shared<AttachmentDownloadState>(got[1], std::make_shared<MediaApi>(bob.apiClient), bob.cache);
    program->start();
    ASSERT_TRUE(spinUntil([&] { return program->phase() == LoadPhase::done; }, 10000));
    // The program downloads like any other file; it is the opening that is refused.
    awaitTask(openInOtherApp(viewerOf(program), files));
    EXPECT_EQ(snacks, QStringList{QStringLiteral(
                          "Это программа или ярлык — из чата не запускаем. Сохраните и проверьте антивирусом.")});
    // The refusal comes before any work: the host is not called and no copy is left for another
    // program.
    EXPECT_TRUE(host.calls().isEmpty());
    EXPECT_TRUE(shareFiles().isEmpty());
}

}  // namespace
}  // namespace orvel::media
