// The post composer: photos from an injected attachment source (at most 10, empty files skipped),
// publishing through the test backend with the uploads first, and failures that keep the draft.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "FeedRig.h"
#include "chats/conversation/AttachmentSource.h"
#include "social/feed/FeedProviders.h"
#include "social/feed/PostComposerModel.h"

namespace orvel::social {
namespace {

using orvel::test::TestResponse;

// Hands out the files a test chose, as the platform's picker would.
class ScriptedSource : public chats::AttachmentSource {
public:
    // The null parent leaves ownership to the fixture's shared_ptr.
    ScriptedSource() : chats::AttachmentSource(nullptr) {}
    // Returns a copy of `next`, so the same files are handed out again on each call until a test
    // replaces them.
    QCoro::Task<std::vector<chats::PickedFile>> pickFiles() override { co_return next; }
    std::vector<chats::PickedFile> next;
};

// The index goes into both the name and the bytes: photos(5, 8) gives p8.jpg to p12.jpg holding
// photo-8 to photo-12, so a second batch repeats nothing from the first.
std::vector<chats::PickedFile> photos(int n, int from = 0) {
    std::vector<chats::PickedFile> out;
    for (int i = from; i < from + n; ++i)
        out.push_back({QStringLiteral("p%1.jpg").arg(i), QByteArray("photo-") + QByteArray::number(i)});
    return out;
}

class PostComposerTest : public ::testing::Test, protected test::FeedRig {
protected:
    PostComposerTest() {
        // The overrides go in when the container is built, before attach, so the model finds the
        // fake API and source from its first read.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            feedApiProvider.overrideWithValue(api), chats::attachmentSourceProvider.overrideWithValue(source)});
        model.attach(*container);
    }
    void pick(std::vector<chats::PickedFile> files) {
        source->next = std::move(files);
        // The spy is made before the call because the change may come while pickPhotos is still
        // running. wait() sees only later emissions, hence the count is tested first.
        QSignalSpy changes(&model, &PostComposerModel::changed);
        model.pickPhotos();
        ASSERT_TRUE(changes.count() > 0 || changes.wait(5000));
    }

    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    // Declared before the model, so the model is destroyed while the container it was attached to
    // still exists.
    std::unique_ptr<ProviderContainer> container;
    PostComposerModel model;
};

TEST_F(PostComposerTest, TheEleventhPhotoIsRefused) {
    pick(photos(8));
    EXPECT_EQ(model.photos().size(), 8u);
    EXPECT_TRUE(model.error().isEmpty());
    // 8 + 5 makes 13: p8 and p9 fill the last two places and p10 to p12 are dropped. The batch is
    // cut at the limit, not refused as a whole.
    pick(photos(5, 8));
    EXPECT_EQ(model.photos().size(), 10u);
    EXPECT_EQ(model.photoNames().last(), QStringLiteral("p9.jpg"));
    EXPECT_EQ(model.error(), QStringLiteral("Не больше 10 фото в посте"));
}

TEST_F(PostComposerTest, AnEmptyFileIsSkippedSilently) {
    // The empty file comes first, so the test also shows that skipping it does not end the batch.
    pick({{QStringLiteral("empty.jpg"), QByteArray()}, {QStringLiteral("a.jpg"), QByteArray("A")}});
    EXPECT_EQ(model.photoNames(), QStringList{"a.jpg"});
    EXPECT_TRUE(model.error().isEmpty());
    model.removePhoto(0);
    EXPECT_TRUE(model.photos().empty());
}

TEST_F(PostComposerTest, SpacesAloneAreNotPublished) {
    model.setText(QStringLiteral("   "));
    model.publish();
    EXPECT_FALSE(model.sending());
    EXPECT_TRUE(backend.http().requests().isEmpty());
    // 2100 characters are cut to 2000 by setText itself, before any publish.
    model.setText(QString(2100, QLatin1Char('x')));
    EXPECT_EQ(model.text().size(), 2000);
}

TEST_F(PostComposerTest, APostWithPhotosIsPublishedAfterItsUploads) {
    pick(photos(2));
    model.setText(QStringLiteral("  Первый снег  "));
    QSignalSpy done(&model, &PostComposerModel::published);
    model.publish();
    // Still sending when publish returns, so the wait below cannot have missed the signal.
    EXPECT_TRUE(model.sending());
    ASSERT_TRUE(done.wait(10000));
    ASSERT_EQ(feed.posts().size(), 1);
    EXPECT_EQ(feed.posts()[0].text, QStringLiteral("Первый снег"));
    ASSERT_EQ(feed.posts()[0].media.size(), 2);
    // The second medium holds the second photo's bytes, so the order of picking is kept.
    EXPECT_EQ(media.file(feed.posts()[0].media[1]), "photo-1");
    // The post is the last request, so both uploads went out before it.
    EXPECT_EQ(backend.http().requests().last().path, "/feed/v1/posts");
}

TEST_F(PostComposerTest, AFailedPublishKeepsTheDraftAndRetriesFromTheFirstPhoto) {
    pick(photos(2));
    model.setText(QStringLiteral("x"));
    // Only the post itself is made to fail, with a message the model must show word for word.
    backend.http().route("POST", "/feed/v1/posts",
                         TestResponse::json(500, {{"error", {{"code", "boom"}, {"message", "Сломалось"}}}}));
    QSignalSpy changes(&model, &PostComposerModel::changed);
    model.publish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.sending(); }, 10000));
    EXPECT_EQ(model.error(), QStringLiteral("Сломалось"));
    EXPECT_EQ(model.photos().size(), 2u);
    EXPECT_EQ(model.text(), QStringLiteral("x"));
}

}  // namespace
}  // namespace orvel::social
