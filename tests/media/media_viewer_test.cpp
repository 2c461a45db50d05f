// The media viewer: which pages a tap opens, paging, the bars' texts, downloads that end with the
// viewer; the file page's progress texts and the text and table previews.

#include <gtest/gtest.h>

#include "NetFixture.h"
#include "core/text/AppStrings.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"
#include "media/download/AttachmentDownloadState.h"
#include "media/viewer/FilePreview.h"
#include "media/viewer/MediaViewerModel.h"
#include "media/viewer/ViewerItems.h"
#include "media/viewer/ViewerPageModel.h"
#include "support/AwaitTask.h"
#include "support/FakeTime.h"

namespace orvel::media {

using data::ApiClient;
using data::Attachment;
using data::ChatMessage;
using data::PrivateMediaOptions;

namespace {

using test::drainEvents;
using test::spinUntil;
using test::TestResponse;

// Both optional fields start out empty, so a test that needs a private attachment sets
// privateOptions on the result. Tests that download pass the real length of the served body in
// place of the default 10.
Attachment file(const QString& id, const QString& name, const QString& kind, qint64 size = 10) {
    return Attachment{id, name, size, QString(), kind, std::nullopt, std::nullopt};
}

// Fills in just the attachment and the chat id, for tests that build a Gallery by hand instead of
// going through attachmentGallery.
ViewerItem itemOf(Attachment a) { return ViewerItem{std::move(a), {}, {}, std::nullopt, QStringLiteral("chat"), {}}; }

// The body is derived from the id, so a caption found later shows which message it came from: m1
// gives "caption m1". The default author u2 is the one contact the fixture knows.
ChatMessage message(const QString& id, std::optional<Attachment> a, const QString& author = QStringLiteral("u2")) {
    ChatMessage m;
    m.id = id;
    m.chatId = QStringLiteral("chat");
    m.authorId = author;
    m.body = QStringLiteral("caption ") + id;
    m.attachment = std::move(a);
    return m;
}

class GalleryTest : public ::testing::Test {
protected:
    // The current strings are shared by the whole process. Setting Russian before each test body
    // lets a test on this fixture switch to English without putting it back.
    GalleryTest() { AppStrings::setCurrent(AppStrings::russian()); }
    // The viewer's services on `time`.
    MediaViewerModel::Services services() {
        // Sets the clock alone. That is enough here because the tests on this base fixture ask the
        // model for its texts and steps, not for a page, so nothing is downloaded. The lambda
        // holds the fixture, which outlives the model each test creates locally.
        MediaViewerModel::Services s;
        s.now = [this] { return time.now(); };
        return s;
    }
    test::FakeTime time;
    std::vector<chats::Contact> contacts{
        chats::Contact{QStringLiteral("u2"), QStringLiteral("Анна"), {}, {}, false, false}};
};

// Builds twelve photos and videos with three other messages among them, opens the gallery from m3,
// and checks the pages first, then the counter text.
TEST_F(GalleryTest, APhotoPagesThroughEveryNonPrivatePhotoAndVideoOfTheChat) {
    std::vector<ChatMessage> messages;
    for (int i = 0; i < 12; ++i) {
        // Pads the number to four digits, so i = 3 gives 00000003 and i = 11 gives 00000011.
        const QString id = QStringLiteral("0000%1").arg(i, 4, 10, QLatin1Char('0'));
        // The remainder is zero for 0, 3, 6 and 9, so these four are videos. The tapped m3 is one
        // of them, which shows that videos open the same mixed run of pages.
        messages.push_back(message(QStringLiteral("m%1").arg(i), file(id, "p.png", i % 3 ? "photo" : "video"),
                                   i == 0 ? QStringLiteral("me") : QStringLiteral("u2")));
        // A private photo, a document and a plain text follow m5, and none may become a page. They
        // stand after the tapped m3, so the index would be 3 even if they were counted; the size
        // and the messageId checks are what catch them.
        if (i == 5) {
            Attachment secret = file(QStringLiteral("0000ffff"), "s.png", "photo");
            secret.privateOptions = PrivateMediaOptions{true, 0, false, false, false};
            messages.push_back(message(QStringLiteral("secret"), secret));
            messages.push_back(message(QStringLiteral("doc"), file(QStringLiteral("0000eeee"), "a.pdf", "file")));
            messages.push_back(message(QStringLiteral("text"), std::nullopt));
        }
    }
    const Gallery g = attachmentGallery(messages[3].attachment.value(), QStringLiteral("chat"), QStringLiteral("m3"),
                                        messages, QStringLiteral("me"), contacts);
    // Stops the test on a wrong size, because the lines below read fixed positions in the list.
    ASSERT_EQ(g.items.size(), 12u);
    EXPECT_EQ(g.index, 3);
    for (size_t i = 0; i < g.items.size(); ++i) EXPECT_EQ(g.items[i].messageId, QStringLiteral("m%1").arg(i));
    // m0 was written by "me", the user id passed to attachmentGallery, so it gets the word for
    // oneself. The label of m1 comes from looking u2 up in the contacts.
    EXPECT_EQ(g.items[0].authorLabel, QStringLiteral("Вы"));
    EXPECT_EQ(g.items[1].authorLabel, QStringLiteral("Анна"));
    EXPECT_EQ(g.items[1].caption, QStringLiteral("caption m1"));

    MediaViewerModel viewer(g, services());
    // The counter is one-based: index 3 reads as 4. The same model then answers in English, so the
    // text has to be made on each call and not kept from construction.
    EXPECT_EQ(viewer.counter(), QStringLiteral("4 из 12"));
    AppStrings::setCurrent(AppStrings::english());
    EXPECT_EQ(viewer.counter(), QStringLiteral("4 of 12"));
}

// A document's pages are the messages that carry the same file, not the chat's media. The pdf
// hangs on m1 and m4, so opening it from m4 gives two pages and index 1.
TEST_F(GalleryTest, AFileShowsOnlyTheMessagesCarryingIt) {
    const Attachment pdf = file(QStringLiteral("0000aaaa"), "a.pdf", "file");
    const std::vector<ChatMessage> messages{message("m1", pdf), message("m2", file("0000bbbb", "b.pdf", "file")),
                                            message("m3", file("0000cccc", "p.png", "photo")), message("m4", pdf)};
    const Gallery g = attachmentGallery(pdf, QStringLiteral("chat"), QStringLiteral("m4"), messages, "me", contacts);
    ASSERT_EQ(g.items.size(), 2u);
    EXPECT_EQ(g.index, 1);

    // This attachment is built anew instead of taken from the list, so the match has to go by its
    // contents. A single page leaves the counter empty.
    const Gallery only = attachmentGallery(file("0000bbbb", "b.pdf", "file"), "chat", "m2", messages, "me", contacts);
    MediaViewerModel viewer(only, services());
    EXPECT_EQ(viewer.count(), 1);
    EXPECT_EQ(viewer.counter(), QString());
}

// With no messages to search, the gallery falls back to the tapped attachment alone. The title is
// then the file name, and the subtitle stays empty because author and time are unknown.
TEST_F(GalleryTest, BeforeTheMessagesLoadASinglePageWithoutAuthorOrTime) {
    const Attachment photo = file(QStringLiteral("0000aaaa"), "p.png", "photo");
    const Gallery g = attachmentGallery(photo, QStringLiteral("chat"), QStringLiteral("m9"), {}, "me", contacts);
    ASSERT_EQ(g.items.size(), 1u);
    MediaViewerModel viewer(g, services());
    EXPECT_EQ(viewer.title(), QStringLiteral("p.png"));
    EXPECT_EQ(viewer.subtitle(), QString());
    EXPECT_EQ(viewer.counter(), QString());
}

// The model starts on page 0, so the step back is refused and the step forward asks for page 1.
// From page 2, the last, a further step is refused as well and must leave the zoom as it was. The
// jump by setCurrent emits no stepTo, hence the single recorded 1.
TEST_F(GalleryTest, SteppingStaysWithinThePages) {
    Gallery g;
    for (int i = 0; i < 3; ++i) g.items.push_back(itemOf(file(QStringLiteral("0000000%1").arg(i), "p.png", "photo")));
    MediaViewerModel viewer(g, services());
    std::vector<int> steps;
    QObject::connect(&viewer, &MediaViewerModel::stepTo, [&](int index) { steps.push_back(index); });
    viewer.stepViewer(-1);
    viewer.stepViewer(1);
    viewer.setCurrent(2);
    viewer.setZoomed(true);
    viewer.stepViewer(1);
    EXPECT_EQ(steps, std::vector<int>{1});
    EXPECT_TRUE(viewer.zoomed());
    viewer.setCurrent(1);
    EXPECT_FALSE(viewer.zoomed());  // a page change resets the zoom
}

// Adds a local server, a client and a byte cache to the gallery fixture. The api member is built
// from server and kit, so it has to stay declared after both.
class ViewerDownloadTest : public GalleryTest {
protected:
    test::TestBackend server;
    test::ClientKit kit;
    std::shared_ptr<MediaApi> api =
        std::make_shared<MediaApi>(std::shared_ptr<ApiClient>(kit.client(server.httpsOrigin(), 300000)));
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
    // Hides the base method, which is not virtual; tests on this fixture get this one because they
    // call it from the derived class. The clock still comes from the base.
    MediaViewerModel::Services services() {
        MediaViewerModel::Services s = GalleryTest::services();
        s.api = api;
        s.cache = cache;
        return s;
    }
};

// Both pages carry the same file id and must share one download object. No route is registered for
// that id, so the bytes can have come from the cache alone.
TEST_F(ViewerDownloadTest, PagesShareOneDownloadPerFileAndCachedPhotosAreDone) {
    cache->store(QStringLiteral("0000aaaa"), QByteArray("cached"));
    Gallery g;
    g.items = {itemOf(file("0000aaaa", "p.png", "photo", 6)), itemOf(file("0000aaaa", "p.png", "photo", 6))};
    MediaViewerModel viewer(g, services());
    ViewerPageModel* first = viewer.page(0);
    ViewerPageModel* second = viewer.page(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->download(), second->download());
    EXPECT_EQ(first->phase(), QStringLiteral("done"));
    EXPECT_EQ(first->bytes(), QByteArray("cached"));
}

TEST_F(ViewerDownloadTest, ClosingMidDownloadLeavesNothingRunning) {
    const QByteArray photo(64 * 1024, 'p');
    TestResponse held = TestResponse::text(200, photo, "application/octet-stream");
    // The body is 65536 bytes and goes out in pieces of 4096. Holding after the first piece keeps
    // the download reliably in the middle: something received, but not finished.
    held.chunkSize = 4096;
    held.holdAfterFirstChunk = true;
    server.http().route("GET", "/media/v1/files/0000bbbb", held);
    server.http().route("POST", "/media/v1/files/0000bbbb/got", TestResponse::text(204, ""));
    Gallery g;
    g.items = {itemOf(file("0000bbbb", "p.png", "photo", photo.size()))};
    auto viewer = std::make_unique<MediaViewerModel>(g, services());
    ViewerPageModel* page = viewer->page(0);
    // This shared pointer keeps the download alive after the viewer lets go of its pages, so its
    // final state can still be read. The raw page pointer must not be used after closing.
    std::shared_ptr<AttachmentDownloadState> download = page->download();
    ASSERT_TRUE(spinUntil([&] { return download->received() > 0; }));
    EXPECT_EQ(page->phase(), QStringLiteral("loading"));
    EXPECT_TRUE(download->running());

    viewer->closeMediaViewer();
    EXPECT_EQ(viewer->page(0), nullptr);
    // The rest of the body may now flow. Whatever still arrives must not be kept, cached or
    // confirmed to the server.
    server.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return !download->running(); }));
    // Lets queued work run before the checks that nothing happened; without it they could pass too
    // early.
    drainEvents();
    EXPECT_FALSE(download->bytes());
    EXPECT_FALSE(cache->lookup(QStringLiteral("0000bbbb")));
    EXPECT_TRUE(server.http().requestsTo("/media/v1/files/0000bbbb/got").isEmpty());

    // Opened again, it starts afresh.
    viewer = std::make_unique<MediaViewerModel>(g, services());
    // The old download is still held here, so a new one cannot reuse its address and the
    // comparison of pointers is reliable.
    EXPECT_NE(viewer->page(0)->download(), download);
}

TEST(DownloadBar, ProgressTexts) {
    AppStrings::setCurrent(AppStrings::russian());
    // Half of 300 gives 0.5, and 600 of 300 is capped at 1.0. With nothing received yet, or a
    // total of zero, there is no share to show and the text falls back to the plain loading word.
    EXPECT_DOUBLE_EQ(downloadProgress(150, 300), 0.5);
    EXPECT_TRUE(downloadProgressText(150, 300).startsWith(QStringLiteral("50 % · ")));
    EXPECT_TRUE(downloadProgressText(150, 300).contains(QStringLiteral(" из ")));
    EXPECT_EQ(downloadProgressText(0, 300), QStringLiteral("Загрузка…"));
    EXPECT_EQ(downloadProgressText(150, 0), QStringLiteral("Загрузка…"));
    EXPECT_DOUBLE_EQ(downloadProgress(600, 300), 1.0);
    AppStrings::setCurrent(AppStrings::english());
    EXPECT_TRUE(downloadProgressText(150, 300).startsWith(QStringLiteral("50% · ")));
    EXPECT_TRUE(downloadProgressText(150, 300).contains(QStringLiteral(" of ")));
    // No fixture resets the language for this test, so it puts Russian back itself for whatever
    // runs next in the process.
    AppStrings::setCurrent(AppStrings::russian());
}

// Valid UTF-8 is decoded as such and a leading byte-order mark is dropped. Bytes that are not
// UTF-8, such as C0 E1 E2, are read as single-byte Cyrillic. That fallback covers the letters with
// Ё and ё, but 0x96, punctuation in windows-1251, becomes U+FFFD.
TEST(PreviewText, DecodesUtf8OrSingleByteCyrillic) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"utf-8 with a byte-order mark", QByteArray("\xEF\xBB\xBFhi \xD0\xBF"), QStringLiteral("hi п")},
        {"windows-1251 letters", QByteArray("\xC0\xE1\xE2"), QStringLiteral("Абв")},
        {"yo", QByteArray("\xA8\xB8"), QStringLiteral("Ёё")},
        {"1251 punctuation", QByteArray("a\x96"), QStringLiteral("a") + QChar(0xFFFD)},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(decodePreviewText(c.bytes), c.text) << c.name;
}

TEST(PreviewText, ReadsOnlyTheFirstMebibyteAndDropsACutSequence) {
    QByteArray big(3 * 1024 * 1024, 'a');
    EXPECT_EQ(decodePreviewText(big).size(), 1024 * 1024);
    // "п" (D0 BF) straddles the limit: without it the rest is still UTF-8, not single-byte text.
    QByteArray cut(1024 * 1024 - 1, 'a');
    // D0 lands at offset 1048575, the last byte read, and BF at 1048576, the first one left out.
    cut.append("\xD0\xBF tail");
    const QString text = decodePreviewText(cut);
    EXPECT_EQ(text.size(), 1024 * 1024 - 1);
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
}

// The separator is chosen from the text itself: two commas beat one semicolon in the first row,
// and one tab beats two commas. Quoted cells may hold separators and line ends, with a doubled
// quote standing for one. An empty line stays as a row with one empty cell, while a line end at
// the close adds no row.
TEST(DelimitedText, SeparatorsQuotesAndLimits) {
    using Rows = std::vector<QStringList>;
    struct Case {
        const char* name;
        QString text;
        Rows rows;
    };
    const Case cases[] = {
        {"semicolons", QStringLiteral("a;b\n1;2"), Rows{{"a", "b"}, {"1", "2"}}},
        {"more commas than semicolons", QStringLiteral("a,b,c;d\n1,2"), Rows{{"a", "b", "c;d"}, {"1", "2"}}},
        {"a tab wins", QStringLiteral("a\tb,c,d\n1\t2"), Rows{{"a", "b,c,d"}, {"1", "2"}}},
        {"quotes", QStringLiteral("\"x;\"\"y\"\"\n z\";2"), Rows{{"x;\"y\"\n z", "2"}}},
        {"crlf and a trailing line end", QStringLiteral("a;b\r\n1;2\r\n"), Rows{{"a", "b"}, {"1", "2"}}},
        {"an empty line", QStringLiteral("a\n\nb"), Rows{{"a"}, {""}, {"b"}}},
        {"nothing", QString(), Rows{}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDelimitedText(c.text), c.rows) << c.name;

    QString lines;
    // 600 rows go in and 500 come out, the limit on parsed rows.
    for (int i = 0; i < 600; ++i) lines += QStringLiteral("%1;x\n").arg(i);
    EXPECT_EQ(parseDelimitedText(lines).size(), 500u);
}

// The rows have 2, 5 and 3 cells. The widest sets the column count, and shorter rows are filled
// with empty cells so that each has a value for all 5 columns.
TEST_F(ViewerDownloadTest, TablePagesPadShortRows) {
    Gallery g;
    const QByteArray table("a;b\n1;2;3;4;5\nx;y;z");
    g.items = {itemOf(file("0000cccc", "t.csv", "file", table.size()))};
    server.http().route("GET", "/media/v1/files/0000cccc",
                        [&](const test::RecordedRequest& r) { return TestResponse::rangedFile(r, table); });
    server.http().route("POST", "/media/v1/files/0000cccc/got", TestResponse::text(204, ""));
    MediaViewerModel viewer(g, services());
    ViewerPageModel* page = viewer.page(0);
    // The bytes have not arrived yet, and the kind of preview stays empty until they have.
    EXPECT_EQ(page->preview(), QString());
    ASSERT_TRUE(spinUntil([&] { return page->hasBytes(); }));
    EXPECT_EQ(page->preview(), QStringLiteral("table"));
    EXPECT_EQ(page->columns(), 5);
    const QVariantList rows = page->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toStringList(), (QStringList{"a", "b", "", "", ""}));
}

}  // namespace
}  // namespace orvel::media
