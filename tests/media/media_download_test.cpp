// The viewer's download of one attachment: phases and texts, cancel and resume, the idle limit,
// disposal; the file actions on what arrived; how each kind of file looks.

#include <gtest/gtest.h>

#include <QQuickItem>

#include "DesktopFilesKit.h"
#include "NetFixture.h"
#include "core/text/AppStrings.h"
#include "design/glyphs/GlyphDots.h"
#include "design/theme/ColorTokens.h"
#include "media/api/MediaApi.h"
#include "media/cache/MediaBytesCache.h"
#include "media/download/AttachmentDownloadState.h"
#include "media/download/ViewerActions.h"
#include "media/files/FileKind.h"

namespace orvel::media {
namespace {

using test::awaitTask;
using test::spinUntil;
using test::TestResponse;

// Only id, name, size and kind vary between tests. The MIME type is the generic one throughout, so
// a result that differs by file comes from the kind or the name. The two trailing optionals stay
// empty, the first being where a private photo carries its options.
data::Attachment attachmentOf(const QString& id, const QString& name, qint64 size,
                              const QString& kind = QStringLiteral("file")) {
    return data::Attachment{id,   name,         size,        QStringLiteral("application/octet-stream"),
                            kind, std::nullopt, std::nullopt};
}

// Members are built top to bottom and destroyed in reverse, so the client and the MediaApi go
// before the test server they talk to. Keep backend and kit above api, whose initializer uses
// both.
class DownloadTest : public ::testing::Test {
protected:
    // Without a server the state gets a null api. The lambda captures the fixture, so a state made
    // here must not outlive the test; the tests keep theirs in locals.
    std::shared_ptr<AttachmentDownloadState> stateFor(const data::Attachment& a, bool withServer = true) {
        auto state = std::make_shared<AttachmentDownloadState>(a, withServer ? api : nullptr, cache);
        QObject::connect(state.get(), &AttachmentDownloadState::changed, [this] { ++announced; });
        return state;
    }
    // Counts by path and doesn't look at the method. The POST that some tests route goes to a path
    // of its own, ending in /got.
    int gets(const QByteArray& path) { return int(backend.http().requestsTo(path).size()); }

    test::TestBackend backend;
    test::ClientKit kit;
    std::shared_ptr<MediaApi> api =
        std::make_shared<MediaApi>(std::shared_ptr<data::ApiClient>(kit.client(backend.httpsOrigin(), 300000)));
    std::shared_ptr<MediaBytesCache> cache = std::make_shared<MediaBytesCache>();
    // Sums the changed signals of the states made through stateFor; a state built directly is not
    // counted.
    int announced = 0;
};

TEST_F(DownloadTest, FailureTextsByCause) {
    backend.http().route("GET", "/media/v1/files/0000gone", TestResponse::json(404, {{"error", "not_found"}}));
    backend.http().route("GET", "/media/v1/files/0000oops", TestResponse::json(500, {{"error", "boom"}}));
    // A null text means the wording is left open and the message only has to be non-empty.
    struct Case {
        const char* name;
        data::Attachment attachment;
        bool server;
        const char* ru;
        const char* en;
    };
    // The "no server" case uses the id whose route answers 404, so its text can only come from the
    // missing api and not from a reply.
    const Case cases[] = {
        {"no server", attachmentOf("0000gone", "a.pdf", 3), false,
         "Файл загрузится, когда приложение подключится к серверу.",
         "The file will download once the app connects to the server."},
        {"404", attachmentOf("0000gone", "a.pdf", 3), true, "Файл больше не хранится на сервере.",
         "This file is no longer stored on the server."},
        {"other status", attachmentOf("0000oops", "a.pdf", 3), true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        for (const bool english : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (english ? " en" : " ru"));
            // The language is set before the state exists and stays until its text is read, so the
            // check holds whether the text is fixed at the failure or looked up on reading.
            AppStrings::setCurrent(english ? AppStrings::english() : AppStrings::russian());
            auto state = stateFor(c.attachment, c.server);
            state->start();
            // The failure is awaited through the event loop in all cases, including the one where
            // no request can be made.
            ASSERT_TRUE(spinUntil([&] { return state->phase() == LoadPhase::failed; }));
            if (c.ru)
                EXPECT_EQ(state->errorText(), QString::fromUtf8(english ? c.en : c.ru));
            else
                EXPECT_FALSE(state->errorText().isEmpty());
            EXPECT_FALSE(state->bytes());
        }
    }
    // The language setting outlives this test. The stalled-download test compares a Russian text
    // without choosing a language itself, so Russian has to be put back.
    AppStrings::setCurrent(AppStrings::russian());
}

TEST_F(DownloadTest, ACancelReturnsToIdleAndTheNextStartResumes) {
    const QByteArray file(3000, 'q');
    // The route's handler reads this flag through a reference, so clearing it later changes the
    // next answer without a new route.
    bool stall = true;
    backend.http().route("GET", "/media/v1/files/0000aaaa", [&](const test::RecordedRequest& r) {
        // The 3000 bytes go out in chunks of 1000. Holding after the first one parks the download
        // at exactly 1000 received, which gives the cancel a known point to strike.
        TestResponse answer = TestResponse::rangedFile(r, file);
        answer.chunkSize = 1000;
        answer.holdAfterFirstChunk = stall;
        return answer;
    });
    backend.http().route("POST", "/media/v1/files/0000aaaa/got", TestResponse::text(204, ""));
    auto state = stateFor(attachmentOf("0000aaaa", "a.bin", file.size()));
    state->start();
    state->start();  // ignored while loading
    ASSERT_TRUE(spinUntil([&] { return state->received() == 1000; }));
    // The server is still holding the rest of the body here. Releasing it lets the transfer move
    // on, and the phase is awaited because the cancel need not have taken effect when the call
    // returns.
    state->cancel();
    backend.http().releaseHeld();
    ASSERT_TRUE(spinUntil([&] { return state->phase() != LoadPhase::loading; }));
    // A cancel is not a failure: the phase goes back to idle and no error text is left behind.
    EXPECT_EQ(state->phase(), LoadPhase::idle);
    EXPECT_TRUE(state->errorText().isEmpty());
    EXPECT_EQ(gets("/media/v1/files/0000aaaa"), 1);

    stall = false;
    state->start();
    // Read before the event loop turns again, so no byte of the new answer is in it yet. It may
    // exceed 1000, because a chunk released after the cancel can still have been kept.
    const qint64 kept = state->received();
    EXPECT_GE(kept, 1000) << "progress starts at what the buffer kept";
    ASSERT_TRUE(spinUntil([&] { return state->phase() == LoadPhase::done; }));
    EXPECT_TRUE(*state->bytes() == file);
    // The range is open-ended and starts at the first missing byte. With 1000 bytes kept the
    // header is "bytes=1000-" and the server sends the other 2000.
    EXPECT_EQ(backend.http().requestsTo("/media/v1/files/0000aaaa").last().header("range"),
              "bytes=" + QByteArray::number(kept) + "-");
    state->start();  // done: nothing more
    // Two requests in all: the cancelled one and the resumed one.
    EXPECT_EQ(gets("/media/v1/files/0000aaaa"), 2);
    // An attachment of kind "file" stays out of the bytes cache, unlike the photo tested further
    // down.
    EXPECT_FALSE(cache->lookup(QStringLiteral("0000aaaa")));
}

TEST_F(DownloadTest, AStalledDownloadFailsAfterTheIdleLimitAndADisposedOneGoesQuiet) {
    // The handler holds every answer after its first chunk, so the retry below stalls as well, one
    // chunk further on.
    backend.http().route("GET", "/media/v1/files/0000bbbb", [](const test::RecordedRequest& r) {
        TestResponse stalled = TestResponse::rangedFile(r, QByteArray(4000, 'z'));
        stalled.chunkSize = 1000;
        stalled.holdAfterFirstChunk = true;
        return stalled;
    });
    auto state = stateFor(attachmentOf("0000bbbb", "a.bin", 4000));
    state->start();
    ASSERT_TRUE(spinUntil([&] { return state->received() == 1000; }));
    // The fake clock moves only when told to, which allows the limit to be checked to the
    // millisecond: one short of it the download is still loading, and the next one ends it.
    kit.time.advance(kDownloadIdleMs - 1);
    EXPECT_EQ(state->phase(), LoadPhase::loading);
    kit.time.advance(1);
    ASSERT_TRUE(spinUntil([&] { return state->phase() == LoadPhase::failed; }));
    EXPECT_EQ(state->errorText(), QStringLiteral("Сервер не отвечает. Попробуйте ещё раз."));
    backend.http().releaseHeld();

    // A failed download can be started again and keeps what it had: 1000 bytes from the first try
    // plus one chunk of 1000 make the 2000 awaited here.
    state->start();
    ASSERT_TRUE(spinUntil([&] { return state->received() == 2000; }));
    state->dispose();
    // Taken after dispose, so the check covers what is announced from then on and not what dispose
    // itself might emit.
    const int before = announced;
    backend.http().releaseHeld();
    // Another download on the same client runs to its end meanwhile.
    backend.http().route("GET", "/media/v1/files/0000eeee", TestResponse::text(200, "abc", "application/octet-stream"));
    // Built directly and not through stateFor, so its own signals don't disturb the announced
    // count.
    auto other = std::make_shared<AttachmentDownloadState>(attachmentOf("0000eeee", "b.bin", 3), api, cache);
    other->start();
    ASSERT_TRUE(spinUntil([&] { return other->phase() == LoadPhase::done; }));
    // Its hold on the api must go before the count below, where two owners are expected: the
    // fixture and the disposed state. A download still running with a reference would make it
    // three.
    other.reset();
    // The disposed download stops at its next chunk and lets go of the client.
    ASSERT_TRUE(spinUntil([&] { return api.use_count() == 2; }));
    // Signals still queued would be delivered here, before the count is compared.
    test::drainEvents();
    EXPECT_EQ(announced, before) << "a disposed state announces nothing";
    // The phase stays as dispose found it; the late end of the transfer is not written into the
    // state.
    EXPECT_EQ(state->phase(), LoadPhase::loading);
}

TEST_F(DownloadTest, APhotoGoesIntoTheBytesCache) {
    backend.http().route("GET", "/media/v1/files/0000cccc",
                         TestResponse::text(200, "PNGDATA", "application/octet-stream"));
    backend.http().route("POST", "/media/v1/files/0000cccc/got", TestResponse::text(204, ""));
    auto state = stateFor(attachmentOf("0000cccc", "a.png", 7, QStringLiteral("photo")));
    state->start();
    ASSERT_TRUE(spinUntil([&] { return state->phase() == LoadPhase::done; }));
    // The cache key is the attachment id. The seven bytes are not a real PNG, so storing them
    // cannot depend on decoding a picture.
    EXPECT_EQ(cache->lookup(QStringLiteral("0000cccc")), QByteArray("PNGDATA"));
}

class ViewerActionsTest : public ::testing::Test, public test::DesktopFilesKit {
protected:
    // The context holds the viewer through a QPointer, which turns null when the item is
    // destroyed. That is how an action can tell that its viewer has closed.
    ViewerContext contextOf(std::shared_ptr<AttachmentDownloadState> d) {
        return ViewerContext{std::move(d), QPointer<QQuickItem>(viewer.get()), [this](QString t) { snacks << t; }, {}};
    }
    std::unique_ptr<QQuickItem> viewer = std::make_unique<QQuickItem>();
    QStringList snacks;
};

TEST_F(ViewerActionsTest, NothingLeavesBeforeTheBytesAreHereAndAClosedViewerHearsNothing) {
    // Never started, and with neither api nor cache, so this state has no bytes to hand over.
    auto pending = std::make_shared<AttachmentDownloadState>(attachmentOf("0000dddd", "a.pdf", 3), nullptr, nullptr);
    awaitTask(openInOtherApp(contextOf(pending), files));
    awaitTask(saveFromViewer(contextOf(pending), files));
    EXPECT_EQ(snacks, (QStringList{QStringLiteral("Подождите — файл ещё загружается."),
                                   QStringLiteral("Подождите — файл ещё загружается.")}));
    EXPECT_TRUE(host.calls().isEmpty());

    snacks.clear();
    // This state has no bytes either, yet the answer is about programs, so that refusal comes
    // ahead of the "still loading" one. The capital letters show that the extension is matched
    // regardless of case.
    auto program =
        std::make_shared<AttachmentDownloadState>(attachmentOf("0000dddd", "Setup.EXE", 3), nullptr, nullptr);
    awaitTask(openInOtherApp(contextOf(program), files));
    EXPECT_EQ(snacks.size(), 1);
    EXPECT_TRUE(snacks.front().startsWith(QStringLiteral("Это программа или ярлык")));

    // The context is made while the viewer lives and used after it is gone. The same call added a
    // message above; now the count has to stay at one.
    const ViewerContext closed = contextOf(program);
    viewer.reset();
    awaitTask(openInOtherApp(closed, files));
    EXPECT_EQ(snacks.size(), 1);
}

TEST(FileKinds, ByKindThenExtensionWithLabelsColorsAndIcons) {
    struct Case {
        const char* name;
        const char* kind;
        FileKind expected;
    };
    // A kind of photo, video or voice decides by itself, whatever the extension. Kind "file" falls
    // back to the extension: "A.PDF" matches in capitals, "a.tar.gz" counts as an archive, and a
    // name with no dot or with nothing after it gives other.
    const Case cases[] = {
        {"a.bin", "photo", FileKind::photo}, {"a.bin", "video", FileKind::video},
        {"a.bin", "voice", FileKind::audio}, {"A.PDF", "file", FileKind::pdf},
        {"a.pages", "file", FileKind::word}, {"a.numbers", "file", FileKind::excel},
        {"a.key", "file", FileKind::slides}, {"a.yml", "file", FileKind::text},
        {"a.tsv", "file", FileKind::table},  {"a.tar.gz", "file", FileKind::archive},
        {"a.opus", "file", FileKind::audio}, {"a.avi", "file", FileKind::video},
        {"a.bmp", "file", FileKind::photo},  {"a.jar", "file", FileKind::app},
        {"a.dll", "file", FileKind::other},  {"README", "file", FileKind::other},
        {"name.", "file", FileKind::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(attachmentFileKind(attachmentOf("00000000", c.name, 1, c.kind)), c.expected);
    }
    // Labels follow the language current at the call, so the switch has to come before them; the
    // one back to Russian also leaves the setting as later tests expect it.
    AppStrings::setCurrent(AppStrings::english());
    EXPECT_EQ(fileKindLabel(FileKind::excel), QStringLiteral("Excel spreadsheet"));
    EXPECT_EQ(fileKindLabel(FileKind::pdf), QStringLiteral("PDF"));
    AppStrings::setCurrent(AppStrings::russian());
    EXPECT_EQ(fileKindLabel(FileKind::other), QStringLiteral("Файл"));
    EXPECT_EQ(fileKindLabel(FileKind::app), QStringLiteral("Программа"));
    const auto day = design::OrvelThemeKind::day;
    EXPECT_EQ(fileKindColor(FileKind::photo, day), QColor(0x8E, 0x3F, 0x2A));
    EXPECT_EQ(fileKindColor(FileKind::pdf, day), QColor(0x9A, 0x24, 0x1C));
    EXPECT_EQ(fileKindColor(FileKind::excel, day), QColor(0x28, 0x5C, 0x4A));
    EXPECT_EQ(fileKindColor(FileKind::slides, day), QColor(0x8A, 0x4A, 0x0F));
    const QStringList glyphs = design::glyphNames();
    // Walks the enum by number, which relies on other being the last kind and on the values having
    // no gaps. A kind added after other would not be checked.
    for (int k = 0; k <= int(FileKind::other); ++k) {
        EXPECT_TRUE(glyphs.contains(fileKindIcon(FileKind(k)))) << k;
    }
}

}  // namespace
}  // namespace orvel::media
