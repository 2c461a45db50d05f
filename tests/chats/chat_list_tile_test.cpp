/*
 * Checks the chat list's building blocks one by one: the text rules as plain functions, then the
 * tile, badges, banner, awaiting card, page header and note card as small QML scenes. The scene
 * tests load a snippet, find items by object name and compare their properties with the theme's
 * tokens. A test that loads more than once deletes the root and clears the pointer in between.
 * Theme, language and online state are set through shared objects and providers, and the banner
 * tests attach their own provider scope before loading.
 */
#include <QColor>
#include <gtest/gtest.h>

#include "ChatListScene.h"
#include "chats/list/AwaitingReply.h"
#include "chats/list/ChatTileRules.h"

namespace orvel::test {
namespace {

// The cap begins right after 999, so both sides of the edge are in the table: 999 is written out
// and 1000 becomes 999+.
TEST(UnreadBadgeText, DigitsUpTo999ThenCapped) {
    const struct {
        qint64 count;
        const char* text;
    } cases[] = {{1, "1"}, {42, "42"}, {999, "999"}, {1000, "999+"}, {123456, "999+"}};
    for (const auto& c : cases) EXPECT_EQ(chats::unreadBadgeText(c.count), QString::fromLatin1(c.text)) << c.count;
}

// Fills only the fields the awaiting-reply rules are tested with. A chat without a peer stands for
// a group, and the hint is left out unless given.
data::ChatSummary chat(QString id, QString title, std::optional<QString> peer, std::optional<QString> hint = {}) {
    data::ChatSummary s;
    s.id = std::move(id);
    s.title = std::move(title);
    s.peerId = std::move(peer);
    s.hint = std::move(hint);
    return s;
}

// The name ends at the first space or comma. The waiting prefix is dropped together with the
// spaces and tabs after it, and the first letter of the rest is lowered. A hint without the prefix
// is kept whole, and a prefix with nothing behind it leaves just the name and the dash.
TEST(AwaitingReply, SummaryEntryTakesTheFirstWordAndTheQuestion) {
    const struct {
        data::ChatSummary chat;
        QString entry;
    } cases[] = {
        {chat("a", "Анна Петрова", "u1", "Ждёт ответа: Во сколько?"), "Анна — во сколько?"},
        {chat("b", "Игорь,Сервис", "u2", "Ждёт ответа:\t  Можно завтра?"), "Игорь — можно завтра?"},
        {chat("c", "Мастер", "u3", "Перезвоните"), "Мастер — перезвоните"},
        {chat("d", "Ольга", "u4", "Ждёт ответа:"), "Ольга — "},
    };
    for (const auto& c : cases) EXPECT_EQ(chats::awaitingSummaryEntry(c.chat), c.entry);
    // The summary takes pointers, so the two chats are copied into locals that live through the
    // call. Entries are joined with a comma and a space, in the order given.
    const data::ChatSummary a = cases[0].chat, b = cases[1].chat;
    EXPECT_EQ(chats::awaitingSummary({&a, &b}), QStringLiteral("Анна — во сколько?, Игорь — можно завтра?"));
}

TEST(AwaitingReply, AvatarNamesComeFromTheTitleBeforeTheComma) {
    // With a peer, the title is cut at the comma and trimmed, and the avatar's id is the peer's.
    EXPECT_EQ(chats::chatAvatarSource(chat("c1", " Анна Петрова , салон", "u1")),
              (chats::ChatAvatarSource{QStringLiteral("Анна Петрова"), QStringLiteral("u1")}));
    // Without a peer the comma belongs to the name, so the title stays whole and the chat's own id
    // is used.
    EXPECT_EQ(chats::chatAvatarSource(chat("g1", "Семья, дача", std::nullopt)),
              (chats::ChatAvatarSource{QStringLiteral("Семья, дача"), QStringLiteral("g1")}));
}

class ChatTileScene : public ChatListScene {
protected:
    // The properties are spliced into the QML as they are, after the fixed ones, so a caller
    // writes them in QML syntax, separated by semicolons. An empty string gives the plain tile.
    QQuickItem* tile(const QByteArray& props) {
        load("Item { ChatTile { objectName: \"t\"; width: 400; title: \"Анна\"; timeLabel: \"12:30\"; " + props +
             " } }");
        return item("t");
    }
    // The named item has to be in the loaded scene, as the result of the lookup is used directly.
    QColor colorOf(const char* name) { return item(name)->property("color").value<QColor>(); }
    // A copy taken when the fixture is built: it does not follow a later change of theme, so tests
    // that switch the theme read the instance again.
    const design::ColorTokens colors = design::OrvelTheme::instance()->colors();
};

TEST_F(ChatTileScene, MutedChatShowsTimeAndCounterMutedAndTheBell) {
    tile("unreadCount: 3; muted: true");
    EXPECT_TRUE(visible("tile-muted"));
    EXPECT_EQ(colorOf("tile-time"), colors.textMuted);
    EXPECT_EQ(colorOf("unread-text"), colors.textMuted);
    EXPECT_EQ(item("unread-text")->property("text").toString(), QStringLiteral("3"));
}

TEST_F(ChatTileScene, UnreadChatShowsTimeAndCounterInTheAccent) {
    // 1000 is the first count past the cap, so this also shows that the tile uses the badge text
    // rule.
    tile("unreadCount: 1000");
    EXPECT_EQ(colorOf("tile-time"), colors.accent);
    EXPECT_EQ(colorOf("unread-text"), colors.accent);
    EXPECT_EQ(item("unread-text")->property("text").toString(), QStringLiteral("999+"));
    EXPECT_FALSE(visible("tile-muted"));
}

TEST_F(ChatTileScene, PinShowsOnlyWithoutUnreadMessages) {
    // The pin and the counter never show together: a pinned chat with two unread messages shows
    // the counter alone, and a plain one shows neither.
    const struct {
        QByteArray props;
        bool pin;
        bool counter;
    } cases[] = {{"pinned: true", true, false}, {"pinned: true; unreadCount: 2", false, true}, {"", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.props.constData());
        tile(c.props);
        EXPECT_EQ(visible("pinned-mark") != nullptr, c.pin);
        EXPECT_EQ(visible("tile-unread") != nullptr, c.counter);
        // The next round loads a new scene, so the old one goes first, and the pointer is cleared
        // with it so nothing reaches a deleted item.
        delete root;
        root = nullptr;
    }
}

TEST_F(ChatTileScene, HintShowsWithTheSwanAndEmptyPreviewShowsNothing) {
    tile("hint: \"Ждёт ответа: Во сколько?\"");
    EXPECT_TRUE(visible("tile-hint"));
    EXPECT_FALSE(visible("tile-preview"));
    delete root;
    root = nullptr;
    // An author alone is not a preview: with an empty text the line stays hidden and no lone name
    // is shown.
    tile("previewText: \"\"; previewAuthor: \"Вы\"");
    EXPECT_FALSE(visible("tile-hint"));
    EXPECT_FALSE(visible("tile-preview"));
}

TEST_F(ChatTileScene, OutsideTextIsNeverInterpretedAsMarkup) {
    // With an author the preview carries markup of its own, so both outside strings must arrive
    // escaped: the angle brackets around the author's name turn into entities and are drawn as
    // characters.
    tile("previewText: \"<img src=x>1 < 2\"; previewAuthor: \"<b>Ева</b>\"");
    const QString shown = item("tile-preview")->property("text").toString();
    EXPECT_FALSE(shown.contains(QStringLiteral("<img"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("<b>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("&lt;b&gt;Ева&lt;/b&gt;: ")));
    delete root;
    root = nullptr;
    // Without an author no markup is needed, and the item switches to plain text, where tags have
    // no meaning. The title is plain text as well.
    tile("previewText: \"<b>x</b>\"");
    EXPECT_EQ(item("tile-preview")->property("textFormat").toInt(), 0);  // Text.PlainText
    EXPECT_EQ(item("tile-title")->property("textFormat").toInt(), 0);
}

TEST_F(ChatTileScene, TapAndLongPressRunTheirActions) {
    // The counters sit on the root item, where the test can read them, and the tile's two actions
    // raise them through parent.
    load(
        "Item { property int taps: 0; property int menus: 0\n"
        " ChatTile { objectName: \"t\"; width: 400; title: \"Анна\"; "
        " tapAction: function() { parent.taps += 1 }; menuAction: function() { parent.menus += 1 } } }");
    const QPointF at = centre(item("t"));
    pointer->click(at);
    EXPECT_EQ(root->property("taps").toInt(), 1);
    pointer->press(at);
    ASSERT_TRUE(spinUntil([&] { return root->property("menus").toInt() == 1; })) << "held until the menu opens";
    pointer->release(at);
    EXPECT_EQ(root->property("menus").toInt(), 1);
    // Letting go after a long press must not count as a tap as well, so the count stays at the one
    // from the click above.
    EXPECT_EQ(root->property("taps").toInt(), 1);
}

TEST_F(ChatTileScene, VerifiedBadgeTakesTheIdentityColorAndFollowsTheTheme) {
    tile("verified: true");
    QQuickItem* badge = visible("tile-verified");
    ASSERT_NE(badge, nullptr);
    EXPECT_DOUBLE_EQ(badge->width(), 17);
    EXPECT_EQ(badge->property("color").value<QColor>(),
              design::OrvelTheme::instance()->signalColors().identityVerified);
    EXPECT_EQ(badge->property("label").toString(), QStringLiteral("Личность подтверждена"));
    // The badge is already on screen when the theme changes, so its colour has to come from a live
    // binding and not from a value read at creation.
    design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::dark);
    EXPECT_EQ(badge->property("color").value<QColor>(),
              design::OrvelTheme::instance()->signalColors().identityVerified);
    // Compared with the dark token set directly too, so that the instance is not checked only
    // against itself.
    EXPECT_EQ(badge->property("color").value<QColor>(),
              design::signalColorTokensFor(design::OrvelThemeKind::dark).identityVerified);
    // The theme instance is shared, so the day theme is put back for whatever runs next.
    design::OrvelTheme::instance()->setKind(design::OrvelThemeKind::day);
}

TEST_F(ChatTileScene, BusinessBadgeIsGoldAndLabelledInTheLanguageOfItsBuild) {
    AppStrings::setCurrent(AppStrings::english());
    load("VerifiedBadge { business: true; size: 16 }");
    // A business takes its own colour token, apart from the one used for a verified identity.
    EXPECT_EQ(root->property("color").value<QColor>(), design::OrvelTheme::instance()->signalColors().businessVerified);
    EXPECT_EQ(root->property("label").toString(), QStringLiteral("Verified business"));
}

}  // namespace
}  // namespace orvel::test

#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"

namespace orvel::test {
namespace {

TEST_F(ChatTileScene, OfflineBannerStandsAboveTheContentWhileOffline) {
    ProviderScope scope;
    scope.attachTo(qml().rootContext());
    scope.container().read(data::onlineStatusProvider);
    // Online is set explicitly before the load, so the banner starts closed whatever value the
    // provider began with.
    scope.container().notifier(data::onlineStatusProvider).setState(true);
    load("OfflineBanner { topInset: 10; Rectangle { objectName: \"content\"; anchors.fill: parent } }");
    QQuickItem* bar = item("offline-banner-bar");
    EXPECT_DOUBLE_EQ(bar->height(), 0);
    // While the bar is closed the content reaches the top edge and is told to keep the inset of 10
    // itself.
    EXPECT_DOUBLE_EQ(root->property("contentTopInset").toDouble(), 10);

    scope.container().notifier(data::onlineStatusProvider).setState(false);
    // Waits for the height and for the end of the animation, since a bar caught halfway would give
    // a height that changes before the checks below.
    ASSERT_TRUE(spinUntil([&] { return bar->height() > 30 && !bar->property("running").toBool(); }));
    ASSERT_TRUE(spinUntil([&] { return sceneRect(item("content")).top() == bar->height(); }));
    EXPECT_EQ(item("offline-banner")->property("text").toString(),
              QStringLiteral("Нет сети. Сообщения уйдут, когда связь вернётся."));
    EXPECT_DOUBLE_EQ(sceneRect(item("content")).top(), bar->height());
    // The bottom edge stays at 800, so the content shrinks and is not pushed out of the window. A
    // bar of 50, for example, leaves it 50 to 800.
    EXPECT_DOUBLE_EQ(sceneRect(item("content")).bottom(), 800);
    // The open bar now covers the top inset, so the content must not add it a second time.
    EXPECT_DOUBLE_EQ(root->property("contentTopInset").toDouble(), 0);
    // The scope is a local of this test, so the scene that uses it has to go before the function
    // ends.
    delete root;
    root = nullptr;
}

TEST_F(ChatTileScene, NoChatSelectedAsksToPickOne) {
    load("NoChatSelected {}");
    QQuickItem* text = nullptr;
    // The label is found by having a text property at all. If several children had one, the last
    // would be taken.
    for (QQuickItem* child : root->childItems().front()->childItems())
        if (child->property("text").isValid()) text = child;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Выберите чат слева"));
}

}  // namespace
}  // namespace orvel::test

namespace orvel::test {
namespace {

TEST_F(ChatTileScene, AwaitingCardDrawsThreeAvatarsButCountsAll) {
    load(
        "Item { property int taps: 0\n AwaitingReplySection { objectName: \"card\"; width: 380; count: 5; "
        "summary: \"Анна — во сколько?, Борис — адрес?\"; tapAction: function() { parent.taps += 1 }; "
        "avatars: [{name: \"Анна\", id: \"a\"}, {name: \"Борис\", id: \"b\"}, {name: \"Вера\", id: \"c\"}, "
        "{name: \"Глеб\", id: \"d\"}, {name: \"Дина\", id: \"e\"}] } }");
    // Five people wait, but only the first three are drawn; the number beside them still says 5.
    EXPECT_EQ(allVisible(root, QStringLiteral("awaiting-avatar")).size(), 3);
    // The first avatar is 28 wide and each further one adds 21, so neighbours overlap by 7 and
    // three take 70.
    EXPECT_DOUBLE_EQ(item("awaiting-avatars")->width(), 28 + 21 * 2);
    EXPECT_EQ(item("awaiting-count")->property("text").toString(), QStringLiteral("5"));
    // Names and questions come from outside, so the summary is shown as plain text (0).
    EXPECT_EQ(item("awaiting-summary")->property("textFormat").toInt(), 0);
    pointer->click(centre(item("card")));
    EXPECT_EQ(root->property("taps").toInt(), 1);
}

TEST_F(ChatTileScene, PageHeaderShowsBackOnlyWhenAskedAndTheBadgeWhenVerified) {
    load(
        "Column { PageHeader { objectName: \"plain\"; width: 400; title: \"Анна\"; subtitle: \"в сети\"; "
        "subtitleHighlighted: true }\n PageHeader { objectName: \"full\"; width: 400; title: \"Анна\"; backShown: "
        "true; "
        "verified: true } }");
    // Both headers use the same object names inside, so each lookup is limited to one header.
    // Without the back button its place shrinks to 16 instead of vanishing, which keeps the title
    // off the edge; with the button it is 44.
    EXPECT_DOUBLE_EQ(item("header-back", item("plain"))->width(), 16);
    EXPECT_FALSE(item("header-verified", item("plain"))->isVisible());
    EXPECT_EQ(item("header-subtitle", item("plain"))->property("color").value<QColor>(),
              design::OrvelTheme::instance()->signalColors().positive);
    EXPECT_DOUBLE_EQ(item("header-back", item("full"))->width(), 44);
    EXPECT_TRUE(item("header-verified", item("full"))->isVisible());
    EXPECT_DOUBLE_EQ(item("plain")->height(), 58);
}

TEST_F(ChatTileScene, NoteCardShowsItsActionsUnderADivider) {
    load(
        "Column { SwanNoteCard { objectName: \"bare\"; width: 360; title: \"Заметка\"; "
        "body: Component { Text { text: \"текст\" } } }\n"
        " SwanNoteCard { objectName: \"acts\"; width: 360; title: \"Бронь\"; metaText: \"12:30\"; highlighted: true; "
        "actions: [ Text { text: \"Открыть\" }, Text { text: \"Отменить\" } ] } }");
    EXPECT_FALSE(item("note-actions", item("bare"))->isVisible());
    EXPECT_TRUE(item("note-actions", item("acts"))->isVisible());
    // The card with actions has no body and is still the taller one, so the action row really
    // takes up space.
    EXPECT_GT(item("acts")->height(), item("bare")->height());
}

}  // namespace
}  // namespace orvel::test

#include "data/realtime/RealtimeProviders.h"
#include "data/session/SessionProviders.h"
#include "support/BackendPins.h"
#include "support/FakeSession.h"
#include "support/SettingsKit.h"
#include "support/TestBackend.h"

namespace orvel::test {
namespace {

// Against the real TLS test backend: a realtime server whose certificate is refused is named as such
// in the banner, apart from a server that cannot be reached at all.
TEST_F(ChatTileScene, TheBannerNamesARefusedCertificateOfTheRealtimeServer) {
    const QString certificateText =
        QStringLiteral("Сертификат сервера не прошёл проверку: соединение небезопасно. Сообщения подождут.");
    struct Case {
        const char* name;
        std::optional<TestBackend::Leaf> leaf;  // none: nothing listens
        QString text;
    };
    // The two certificate cases run a live server that presents the wrong certificate. The last
    // has no server, so the connection fails before there is any certificate to judge.
    const Case cases[] = {
        {"a certificate from another root", TestBackend::Leaf::otherRoot, certificateText},
        {"a certificate for another name", TestBackend::Leaf::wrongName, certificateText},
        {"nothing listening", std::nullopt,
         QStringLiteral("Нет связи с сервером. Сообщения уйдут, когда она вернётся.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TestBackend> backend;
        if (c.leaf) backend = std::make_unique<TestBackend>(TestBackend::Options{*c.leaf, false});
        // The origin points at a port where the test starts nothing. Only the realtime address is
        // replaced by the backend's when there is one.
        data::ServerConfig config = data::ServerConfig::fromOrigin(QStringLiteral("https://127.0.0.1:1/"));
        config.realtimeUrl = backend ? backend->realtimeUrl() : QUrl(QStringLiteral("wss://127.0.0.1:1/tvk/v1"));
        // The clock and the settings are declared before the scope, which keeps a pointer to the
        // clock, so they are destroyed after it.
        FakeTime time;
        SettingsKit settings;
        ProviderScope scope({
            settings.override(),
            data::serverConfigProvider.overrideWithValue(config),
            data::pinConfigProvider.overrideWithValue(backendPins()),
            data::identityProvider.overrideWithValue(std::optional<Identity>(Identity{"u1", "d1"})),
            data::sessionControllerProvider.overrideWithValue(
                std::shared_ptr<data::SessionController>(std::make_shared<FakeSessionController>())),
            timersProvider.overrideWithValue(&time),
        });
        scope.attachTo(qml().rootContext());
        scope.container().read(data::onlineStatusProvider);
        // The device itself counts as online, otherwise the banner would show its general
        // no-network text and not the one about the server.
        scope.container().notifier(data::onlineStatusProvider).setState(true);
        load("OfflineBanner { Rectangle { anchors.fill: parent } }");
        const std::shared_ptr<data::TvkClient> client = scope.container().read(data::tvkClientProvider);
        ASSERT_TRUE(client);
        // Makes sure the pins are in force, so that a refusal below is the result of the check
        // under test.
        ASSERT_TRUE(client->pinned());

        // Two attempts fail in real time; only the back-off between them runs on fake time.
        Watched<void> first(client->ensureTvkConnected());
        ASSERT_TRUE(spinUntil([&] { return first.done(); }));
        EXPECT_TRUE(first.failed());
        // A refused certificate is known from the first attempt, while with nothing listening the
        // flag has to stay false even though the attempt failed too.
        EXPECT_EQ(client->certificateRefused(), c.leaf.has_value());
        ASSERT_GT(time.nextDueIn(), 0) << "a reconnect waits";
        // Advances exactly to the pending timer, which starts the second attempt without waiting
        // out the back-off.
        time.advance(time.nextDueIn());
        // One failure is not yet taken as unreachable here: the state is awaited after the second
        // attempt, and the banner's text after that.
        ASSERT_TRUE(spinUntil([&] { return client->unreachable(); }));
        EXPECT_EQ(client->certificateRefused(), c.leaf.has_value());
        ASSERT_TRUE(spinUntil([&] { return item("offline-banner")->property("text").toString() == c.text; }))
            << item("offline-banner")->property("text").toString().toStdString();
        if (backend) {
            // The server was listening, so a count of zero shows that the client stopped during
            // the handshake and no realtime connection was set up.
            EXPECT_EQ(backend->wss().connectionCount(), 0) << "nothing passed the handshake";
        }
        // The banner goes while its scope is still alive, since the scope ends with this round of
        // the loop.
        delete root;
        root = nullptr;
    }
}

}  // namespace
}  // namespace orvel::test
