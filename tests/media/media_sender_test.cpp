// The file sender over a real repository: limits, local ids in demo mode, uploads before the
// message with a server, previews and the bytes cache.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "NetFixture.h"
#include "RepositoryKit.h"
#include "TestImages.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"
#include "media/cache/OwnFiles.h"
#include "media/send/MediaFileSender.h"
#include "media/send/TinyPreview.h"

namespace orvel::media {

using data::ApiClient;
using data::Attachment;
using data::MessageRow;
using data::parseStoredAttachment;

namespace {

using test::awaitTask;
using test::TestResponse;

using test::pngOf;

// The one chat every test sends to. It is added before each test, and the messages read back from
// it are the proof of what was sent.
const QString kChat = QStringLiteral("dm:ann:me");

// Runs the sender over a real repository but a pretend disk. Results are checked in four places:
// the stored messages, the bytes cache, the folder of own files and the list of reads asked for.
class SenderTest : public ::testing::Test {
protected:
    SenderTest() { kit.addChat(kChat, QStringLiteral("Анна"), QStringLiteral("ann")); }

    // A null api puts the sender in demo mode, where files get local ids; with an api they are
    // uploaded first. The lambdas capture the fixture, so a sender must not outlive the test.
    MediaFileSender sender(std::shared_ptr<MediaApi> api) {
        MediaFileSender::Services s;
        s.repository = [this]() -> QCoro::Task<std::shared_ptr<chats::ChatRepository>> {
            std::shared_ptr<chats::ChatRepository> repository = kit.repo;
            co_return repository;
        };
        s.api = std::move(api);
        s.cache = cache;
        s.ownFiles = ownFiles;
        // Notes every request, refused ones included, then answers like a reader with a limit:
        // nothing for a missing path or a file over the limit, and the bytes when the size equals
        // it.
        s.reader = [this](const QString& path, qint64 limit) -> std::optional<QByteArray> {
            asked << std::make_pair(path, limit);
            const auto it = disk.find(path);
            if (it == disk.end() || it->size() > limit) return std::nullopt;
            return *it;
        };
        return MediaFileSender(std::move(s));
    }
    std::vector<Attachment> sentAttachments() {
        std::vector<Attachment> out;
        // Each message must carry a readable attachment, so this suits only chats where nothing
        // but files was sent.
        for (const MessageRow& m : kit.messages(kChat)) out.push_back(*parseStoredAttachment(m.attachment));
        return out;
    }

    test::RepositoryKit kit;
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
    QTemporaryDir data;
    // Declared after the temporary folder, since its path lies inside it.
    std::shared_ptr<OwnFiles> ownFiles = std::make_shared<OwnFiles>(data.filePath(QStringLiteral("own-files")));
    QHash<QString, QByteArray> disk;
    QList<std::pair<QString, qint64>> asked;
};

TEST_F(SenderTest, DemoModeSendsLocalAttachmentsWithPreviewsAndCachesPhotos) {
    MediaFileSender s = sender(nullptr);
    const QByteArray photo = pngOf(48, 24);
    std::vector<chats::PickedFile> files{{"a.png", photo}, {"b.pdf", QByteArray("%PDF")}, {"c.txt", QByteArray("c")}};
    const chats::FileBatchResult result =
        awaitTask(s.sendFilesToChat(kChat, files, false, QStringLiteral("  подпись ")));
    EXPECT_EQ(result.sent, 3);
    EXPECT_TRUE(result.failures.isEmpty());
    const std::vector<Attachment> sent = sentAttachments();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].kind, QStringLiteral("photo"));
    EXPECT_EQ(sent[0].mime, QStringLiteral("image/png"));
    ASSERT_TRUE(sent[0].thumb);
    const QImage preview = QImage::fromData(QByteArray::fromBase64(sent[0].thumb->toLatin1()));
    // The longer side becomes 24 and the ratio is kept: 48×24 is halved to 24×12.
    EXPECT_EQ(preview.size(), QSize(24, 12));
    EXPECT_EQ(cache->lookup(sent[0].id), photo) << "the sender sees its photo without a download";
    // Only the photo goes to the cache; the document is found among the own files instead.
    EXPECT_FALSE(cache->lookup(sent[1].id));
    const std::vector<MessageRow> rows = kit.messages(kChat);
    EXPECT_EQ(rows[0].body, QString());
    EXPECT_EQ(rows[1].body, QString());
    EXPECT_EQ(rows[2].body, QStringLiteral("подпись")) << "the caption goes with the last file, trimmed";
    // Each file the user sent stays on this computer, under its id.
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(ownFiles->read(sent[i].id), files[i].bytes) << i;
    // All the group and other bits together. A single one in common with the file's permissions
    // fails the check, while the owner's bits are left out.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFile(data.filePath(QStringLiteral("own-files/")) + sent[1].id).permissions() & others)
        << "only the user reads them";
}

TEST_F(SenderTest, LimitsAreHeldBeforeAnythingIsSent) {
    MediaFileSender s = sender(nullptr);
    // 20 MiB is 20,971,520 bytes. A photo of exactly that size passes and one byte more is
    // refused.
    const qsizetype limit = 20 * 1024 * 1024;
    // The contents are no images, so it is the name that makes the .jpg files photos with the
    // smaller limit. An empty file is refused with the same text as an oversize one.
    std::vector<chats::PickedFile> files{
        {"exact.jpg", QByteArray(limit, 'x')}, {"over.jpg", QByteArray(limit + 1, 'x')}, {"empty.pdf", QByteArray()}};
    const chats::FileBatchResult result = awaitTask(s.sendFilesToChat(kChat, files, false, QString()));
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.failures, (QStringList{QStringLiteral("over.jpg — не прочитать или больше 20 МБ"),
                                            QStringLiteral("empty.pdf — не прочитать или больше 100 МБ")}));
    // As files, a large photo is held to the file limit, has no preview and is not cached.
    const chats::FileBatchResult asFiles = awaitTask(s.sendFilesToChat(kChat, {files[1]}, true, QString()));
    // The same bytes refused above as a photo now pass, being far below the 100 MB allowed for
    // files.
    EXPECT_EQ(asFiles.sent, 1);
    const Attachment last = sentAttachments().back();
    EXPECT_EQ(last.kind, QStringLiteral("file"));
    EXPECT_FALSE(last.thumb);
    EXPECT_FALSE(cache->lookup(last.id));

    // Paths: the reader is asked with the limit of the kind, so an oversize file is never read.
    disk.insert(QStringLiteral("/x/report.pdf"), QByteArray("%PDF"));
    // The second path is not on the disk. Its failure names just the file, not the folder, and
    // does not hold back the first.
    const chats::FileBatchResult paths =
        awaitTask(s.sendPickedFiles(kChat, {QStringLiteral("/x/report.pdf"), QStringLiteral("/x/gone.png")}));
    EXPECT_EQ(paths.sent, 1);
    EXPECT_EQ(paths.failures, QStringList{QStringLiteral("gone.png — не прочитать или больше 20 МБ")});
    // Two entries in all: the earlier sends brought their bytes with them, so the reader was not
    // asked.
    EXPECT_EQ(asked, (QList<std::pair<QString, qint64>>{{QStringLiteral("/x/report.pdf"), 100LL * 1024 * 1024},
                                                        {QStringLiteral("/x/gone.png"), 20LL * 1024 * 1024}}));
}

TEST_F(SenderTest, WithAServerFilesAreUploadedBeforeTheirMessageAndFailuresLeaveNone) {
    test::TestBackend backend;
    test::ClientKit net;
    auto api = std::make_shared<MediaApi>(std::shared_ptr<ApiClient>(net.client(backend.httpsOrigin(), 300000)));
    int uploads = 0;
    // The counter numbers the requests: the first and third get ids ending in 1 and 3, while the
    // second is refused with 413.
    backend.http().route("POST", "/media/v1/uploads", [&](const test::RecordedRequest&) {
        if (++uploads == 2) return TestResponse::json(413, {{"error", "too_large"}});
        return TestResponse::json(200, {{"file_id", QStringLiteral("abcdef12-%1").arg(uploads).toStdString()}});
    });
    // Blob routes exist only for the two accepted ids, as the refused file never gets one to
    // upload to.
    backend.http().route("PUT", "/media/v1/blobs/abcdef12-1", TestResponse::text(204, ""));
    backend.http().route("PUT", "/media/v1/blobs/abcdef12-3", TestResponse::text(204, ""));
    MediaFileSender s = sender(api);
    std::vector<chats::PickedFile> files{
        {"a.png", pngOf(8, 8)}, {"big.pdf", QByteArray("x")}, {"c.txt", QByteArray("c")}};
    const chats::FileBatchResult result = awaitTask(s.sendFilesToChat(kChat, files, false, QString()));
    EXPECT_EQ(result.sent, 2);
    // A refusal by the server has its own wording, different from the text for the local limit.
    EXPECT_EQ(result.failures, QStringList{QStringLiteral("big.pdf — слишком большой")});
    const std::vector<Attachment> sent = sentAttachments();
    // The failure in the middle leaves no message and does not stop the file after it.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].id, QStringLiteral("abcdef12-1"));
    EXPECT_EQ(sent[1].id, QStringLiteral("abcdef12-3"));
    EXPECT_EQ(cache->lookup(QStringLiteral("abcdef12-1")), files[0].bytes);
    EXPECT_EQ(ownFiles->read(QStringLiteral("abcdef12-3")), files[2].bytes) << "kept here with a server too";
    // A file that was not sent is not kept either.
    EXPECT_FALSE(ownFiles->read(QStringLiteral("abcdef12-2")));
}

// Only plain ids name a kept file: nothing is written or read outside the folder.
TEST_F(SenderTest, OwnFilesTakeOnlyPlainIds) {
    // Covers an empty id, steps to the parent folder, a separator and a space. Keeping and reading
    // both refuse, each by its own return value.
    for (const char* id : {"", "../escape", "a/b", "..", "id with space"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(ownFiles->keep(QString::fromUtf8(id), QByteArray("x")));
        EXPECT_FALSE(ownFiles->read(QString::fromUtf8(id)));
    }
    // "../escape" taken from the own-files folder would land here, one level up, so this proves
    // that nothing was written.
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("escape"))));
    // Letters, digits, a hyphen and an underscore are accepted, which covers ids such as those the
    // server gives out above.
    EXPECT_TRUE(ownFiles->keep(QStringLiteral("0000abcd-ef_1"), QByteArray("x")));
    EXPECT_EQ(ownFiles->read(QStringLiteral("0000abcd-ef_1")), QByteArray("x"));
}

// Previews fit a square of 24: the longer side becomes 24 and the other follows the ratio. Bytes
// that are no image give no preview.
TEST(TinyPreview, Table) {
    EXPECT_FALSE(makeTinyPreview(QByteArray("not an image")));
    const auto tall = makeTinyPreview(pngOf(10, 40));
    ASSERT_TRUE(tall);
    // 24/40 is 0.6, so 10×40 becomes 6×24.
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(tall->toLatin1())).size(), QSize(6, 24));
    const auto tiny = makeTinyPreview(pngOf(2, 1));  // small images are scaled up
    ASSERT_TRUE(tiny);
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(tiny->toLatin1())).size(), QSize(24, 12));
    const auto line = makeTinyPreview(pngOf(1000, 1));
    ASSERT_TRUE(line);
    // 1 × 24/1000 would round to nothing, so the short side is held at one pixel; a zero side
    // would leave no image.
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(line->toLatin1())).size(), QSize(24, 1));
}

}  // namespace
}  // namespace orvel::media
