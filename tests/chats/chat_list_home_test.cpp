// The root app with the real chat list, chat pane and chat screen over the chat-list world: what a
// desktop user clicks, types and presses.

#include <gtest/gtest.h>

#include "ChatListScene.h"
#include "ChatListWorld.h"
#include "chats/conversation/ChatScreenModel.h"
#include "chats/conversation/ConversationShell.h"
#include "chats/list/ChatListRoutes.h"
#include "chats/list/ChatListScreens.h"
#include "chats/list/ChatListState.h"
#include "chats/listing/ChatVisibility.h"
#include "chats/listing/PinnedChats.h"
#include "core/hooks/ShellInputs.h"
#include "core/host/AppMessenger.h"
#include "core/host/DesktopProviders.h"
#include "orvel/engine/BinaryMessenger.h"
#include "shell/routing/Router.h"
#include "shell/routing/RouterProvider.h"
#include "shell/shell/AppRootEntry.h"
#include "shell/shell/AppShell.h"
#include "support/QuickFinders.h"

// Declared outside the namespaces because the function is a global one; show() refers to it by
// address.
void qml_register_types_Orvel_Shell();

namespace orvel::test {
namespace {

// Runs the whole app in a window over a seeded world. Tests act through the pointer and the keys
// and then check two sides: the state in the container and router, and the items on screen. Much
// of the app answers later than the input, so such checks poll with spinUntil and settle() in each
// round.
class ChatListHome : public ChatListScene {
protected:
    // Declared first, so it outlives the world and the shell, which are set up after its app side
    // is installed.
    engine::EngineMessenger messenger;
    std::unique_ptr<ChatListWorld> world;
    std::unique_ptr<shell::AppShell> shell;

    // Order matters: the scene closes first and its deferred deletes are carried out while the
    // shell and the container still exist. The shell goes before the world because it was built on
    // the world's container, and the messenger is unset before the member behind it is destroyed.
    void TearDown() override {
        closeScene();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell.reset();
        world.reset();
        setAppMessenger(nullptr);
        ChatListScene::TearDown();
    }

    // Six chats, newest first: c0 … c5.
    void show(int width) {
        // Taking the address through a volatile variable keeps the reference in the program, so
        // the linker keeps the module's type registration, without which the import below could
        // fail.
        [[maybe_unused]] volatile auto shellTypes = &qml_register_types_Orvel_Shell;
        chats::registerChatListScreens();
        chats::registerConversationScreens();
        setAppMessenger(messenger.appSide());
        // Signed in, with the local store ready, a fixed profile name and onboarding done, so the
        // app can come up on its home without passing through those steps.
        world = std::make_unique<ChatListWorld>(
            QJsonObject{{"onboarded", true}, {"language", "ru"}, {"live_background", false}}, false, nullptr,
            std::vector<ProviderOverride>{sessionStateProvider.overrideWithValue(AuthState::signedIn()),
                                          localStoreStateProvider.overrideWithValue(LocalStoreState::Ready),
                                          profileNameProvider.overrideWithValue(QStringLiteral("Мария Иванова"))});
        std::vector<ChatListWorld::Seed> chats;
        // Each chat is 1000 older than the one before, so c0 is the newest and c5 sits lowest.
        for (int i = 0; i < 6; ++i)
            chats.push_back({QStringLiteral("c%1").arg(i), QStringLiteral("Чат %1").arg(i), 0, data::ChatKind::personal,
                             QStringLiteral("p%1").arg(i), std::nullopt, 1'700'000'400'000 - i * 1000});
        world->seed(chats);
        // The scope has to be on the root context before the QML is created, because the items
        // look up their providers through it.
        world->scope->attachTo(qml().rootContext());
        chats::plugChatListHooks(*world->container);
        shell = std::make_unique<shell::AppShell>(*world->container, &qml());
        ASSERT_TRUE(create("import Orvel.Shell\nAppRoot {}\n"));
        // Named with its class because this fixture's own show(int) hides the inherited one.
        ASSERT_TRUE(QmlHarness::show({width, 800}));
        shell->attachWindow(window.get());
        // Key events and focus need an active window.
        window->requestActivate();
        // Ready means that the last seeded row is drawn and the splash is gone; a click before
        // that could land on the splash.
        ASSERT_TRUE(spinUntil([&] {
            settle();
            return visible("tile-c5") != nullptr && orvel::test::splashGone(root);
        }));
    }
    void resize(int width) {
        window->resize(width, 800);
        // The root is sized by hand along with the window, so both have the new width when
        // settle() runs.
        root->setSize(QSizeF(width, 800));
        settle();
    }
    shell::Router& router() { return *world->container->read(shell::routerProvider); }
    std::optional<QString> openChat() { return world->container->read(chatToOpenProvider); }
    // The chat the pane shows, "" for none.
    QString paneChat() {
        // Each step may find nothing, as when no chat is open or the pane is still being built;
        // any gap gives an empty id.
        QQuickItem* pane = item("chatPane");
        QQuickItem* screen = pane ? findIn(pane, QStringLiteral("chat-screen"), false) : nullptr;
        auto* model = screen ? screen->property("model").value<chats::ChatScreenModel*>() : nullptr;
        return model ? model->chatId() : QString();
    }
    // Polls for up to 3000, as the pane follows the open chat with a delay. An empty id waits for
    // the pane to hold no chat.
    bool paneShows(const QString& id) {
        return spinUntil(
            [&] {
                settle();
                return paneChat() == id;
            },
            3000);
    }
    // The chat ids of the rows drawn as selected.
    QStringList selectedRows() {
        QStringList out;
        // The object name is "tile-" and the id, so dropping 5 characters turns "tile-c2" into
        // "c2".
        for (QQuickItem* tile : allVisibleTiles())
            if (tile->property("selected").toBool()) out << tile->objectName().mid(5);
        return out;
    }
    QList<QQuickItem*> allVisibleTiles() {
        QList<QQuickItem*> out;
        // Goes through the whole item tree, since rows sit at a depth the test does not know. The
        // prefix "tile-c" takes the seeded chats and passes over names such as "tile-key-current".
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            for (QQuickItem* child : at->childItems()) {
                if (child->isVisible() && child->objectName().startsWith(QLatin1String("tile-c"))) out << child;
                walk(child);
            }
        };
        walk(root);
        return out;
    }
    void clickTile(const QString& id, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem* tile = findIn(root, QStringLiteral("tile-") + id, true);
        // A failed ASSERT leaves only this helper and the test goes on, so callers check what the
        // click did.
        ASSERT_TRUE(tile) << id.toStdString();
        const QPointF at = centre(tile);
        if (button == Qt::LeftButton) {
            pointer->click(at);
        } else {
            QTest::mouseClick(window.get(), button, Qt::NoModifier, at.toPoint());
        }
        settle();
    }
    // Returns the inner input that holds text and focus, not the field around it, or null while no
    // search field is visible.
    QQuickItem* searchInput() {
        QQuickItem* field = visible("chats-search");
        return field ? field->property("input").value<QQuickItem*>() : nullptr;
    }
    QQuickItem* composer() { return visible("composer"); }
    // Menus and hints stand over the whole window, outside the root.
    QQuickItem* overWindow(const char* name) { return findIn(window->contentItem(), QString::fromLatin1(name), true); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(window.get(), Qt::Key(k), mods);
        settle();
    }
};

TEST_F(ChatListHome, EachClickOpensTheChatClickedWhileMessagesReorderTheList) {
    show(1280);
    const QStringList clicks{"c2", "c0", "c4", "c1", "c5", "c3", "c2"};
    // Later than every seeded time, and raised by 1000 for each message, so each arrival is the
    // newest and moves its chat to the top.
    qint64 at = 1'700'000'450'000;
    for (int i = 0; i < clicks.size(); ++i) {
        SCOPED_TRACE(clicks[i].toStdString());
        clickTile(clicks[i]);
        EXPECT_EQ(openChat(), clicks[i]);
        EXPECT_TRUE(paneShows(clicks[i])) << "the pane shows " << paneChat().toStdString();
        EXPECT_TRUE(spinUntil([&] {
            settle();
            return selectedRows() == QStringList{clicks[i]};
        })) << selectedRows().join(',').toStdString();
        // A message arrives in another chat, which moves to the top.
        QString other = QStringLiteral("c%1").arg((i * 2 + 1) % 6);
        if (other == clicks[i]) other = QStringLiteral("c%1").arg((i * 2 + 2) % 6);
        world->arrive(other, at += 1000, QStringLiteral("новое %1").arg(i));
        // The reordering must not carry the pane along to the row that now stands where the click
        // was.
        ASSERT_TRUE(spinUntil([&] {
            settle();
            return paneChat() == clicks[i];
        }));
    }
}

TEST_F(ChatListHome, TypingIntoTheSearchKeepsEveryKeyAndTheFocus) {
    show(1280);
    QQuickItem* input = searchInput();
    ASSERT_TRUE(input);
    pointer->click(centre(input));
    settle();
    ASSERT_TRUE(input->hasActiveFocus());
    // The first key still matches a chat, the later ones filter every row away.
    const QString typed = QStringLiteral("1abcdefghijk");
    ASSERT_EQ(typed.size(), 12);
    for (QChar c : typed) {
        QTest::keyClick(window.get(), c.toLatin1());
        settle();
        // Fetched again after each key, because a field rebuilt with the list would be another
        // item and would have lost the focus.
        input = searchInput();
        ASSERT_TRUE(input);
        ASSERT_TRUE(input->hasActiveFocus()) << "after " << input->property("text").toString().toStdString();
    }
    EXPECT_EQ(input->property("text").toString(), typed);
    EXPECT_EQ(world->container->read(chats::chatSearchQueryProvider), typed);
}

TEST_F(ChatListHome, EscClearsTheSearchThenClosesTheChat) {
    show(1280);
    clickTile("c1");
    ASSERT_TRUE(paneShows("c1"));
    QQuickItem* input = searchInput();
    pointer->click(centre(input));
    for (char c : {'0', '1'}) QTest::keyClick(window.get(), c);
    settle();
    ASSERT_EQ(world->container->read(chats::chatSearchQueryProvider), QStringLiteral("01"));
    // One press does one thing: the first Esc empties the search and leaves c1 open, and only the
    // second, with nothing left to clear, closes the chat.
    key(Qt::Key_Escape);
    EXPECT_EQ(world->container->read(chats::chatSearchQueryProvider), QString());
    EXPECT_EQ(searchInput()->property("text").toString(), QString()) << "the field shows the cleared search";
    EXPECT_EQ(openChat(), QStringLiteral("c1"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(openChat().has_value());
    EXPECT_TRUE(paneShows(QString()));
}

TEST_F(ChatListHome, UpDownAndEnterWalkTheListAndTheComposerTakesTheKeys) {
    show(1280);
    pointer->click(centre(searchInput()));
    // The first Down lands on the assistant's row above the seeded chats, the next two on c0 and
    // c1, and Up returns to c0.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    ASSERT_TRUE(visible("tile-key-current"));
    key(Qt::Key_Return);
    EXPECT_EQ(openChat(), QStringLiteral("c0")) << "down to the assistant, c0 and c1, up to c0";
    ASSERT_TRUE(paneShows(openChat().value_or(QString())));
    // The focus moves once the chat's screen is there, so the test waits for it; a key typed
    // earlier would go elsewhere.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return composer() && composer()->hasActiveFocus();
    })) << "opening a chat puts the keys in its composer";
    QTest::keyClick(window.get(), 'x');
    settle();
    EXPECT_EQ(composer()->property("text").toString(), QStringLiteral("x"));
}

TEST_F(ChatListHome, ARightClickOnARowOpensItsMenuAtThePointer) {
    show(1280);
    clickTile("c0");
    ASSERT_TRUE(paneShows("c0"));
    QQuickItem* tile = findIn(root, QStringLiteral("tile-c2"), true);
    ASSERT_TRUE(tile);
    // A fixed point inside the row, kept because the menu's position is compared with it. The row
    // is c2 while c0 is open, so a right-click that opened a chat would show.
    const QPointF at = tile->mapToScene(QPointF(40, 20));
    auto rightClick = [&] {
        QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, at.toPoint());
        settle();
    };
    rightClick();
    ASSERT_TRUE(overWindow("pointerMenu")) << "a right-click opens the row's actions";
    QQuickItem* pin = overWindow("menu-pin");
    ASSERT_TRUE(pin);
    EXPECT_NEAR(pin->mapToScene(QPointF(0, 0)).x(), at.x(), 1) << "at the pointer";
    EXPECT_EQ(openChat(), QStringLiteral("c0")) << "a right-click opens no chat";
    key(Qt::Key_Escape);
    EXPECT_FALSE(overWindow("pointerMenu")) << "Esc closes the menu first";
    EXPECT_EQ(openChat(), QStringLiteral("c0")) << "and leaves the chat open";

    // Opening the menu again shows that Esc left the row ready for another right-click. The entry
    // is looked up anew, as the earlier menu is gone.
    rightClick();
    pin = overWindow("menu-pin");
    ASSERT_TRUE(pin);
    pointer->click(centre(pin));
    settle();
    EXPECT_FALSE(overWindow("pointerMenu"));
    EXPECT_TRUE(world->container->read(chats::pinnedChatsProvider).contains(QStringLiteral("c2")));
}

// Every swipe tile is in the right-click menu too: mark read, archive, and delete behind its question.
TEST_F(ChatListHome, TheRightClickMenuHoldsEverySwipeAction) {
    show(1280);
    // A new message makes c3 unread, which gives "mark read" something to do.
    world->arrive(QStringLiteral("c3"), 1'700'000'500'000, QStringLiteral("новое"));
    world->settle();
    settle();
    // Opens a row's menu, checks the three entries each chat has, then clicks the wanted one. Mark
    // read is not among the three, because it depends on an unread message.
    const auto choose = [&](const char* chat, const char* entry) {
        SCOPED_TRACE(entry);
        QQuickItem* tile = findIn(root, QStringLiteral("tile-") + QLatin1String(chat), true);
        ASSERT_TRUE(tile);
        QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, tile->mapToScene(QPointF(40, 20)).toPoint());
        settle();
        for (const char* shown : {"menu-pin", "menu-archive", "menu-delete"}) EXPECT_TRUE(overWindow(shown)) << shown;
        QQuickItem* row = overWindow(entry);
        ASSERT_TRUE(row);
        pointer->click(centre(row));
        settle();
    };
    // Reads the provider on each call, so the polling below sees changes and not a copy taken
    // once.
    const auto visibility = [&] { return world->container->read(chats::chatVisibilityProvider); };

    choose("c3", "menu-read");
    ASSERT_TRUE(spinUntil([&] {
        world->settle();
        return world->unreadOf(QStringLiteral("c3")) == 0;
    }));
    choose("c3", "menu-archive");
    ASSERT_TRUE(spinUntil([&] { return visibility().isArchived(QStringLiteral("c3")); }));
    choose("c4", "menu-delete");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return overWindow("delete-chat-dialog") != nullptr;
    })) << "deleting asks first";
    // The question alone must not delete; the chat is marked as deleted only after Return confirms
    // it.
    EXPECT_FALSE(visibility().deletedAt(QStringLiteral("c4")));
    key(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return visibility().deletedAt(QStringLiteral("c4")).has_value(); }));
}

TEST_F(ChatListHome, ASwitchOfLayoutKeepsTheOpenChatAndStartsTheNarrowListAtItsTopBar) {
    show(1280);
    clickTile("c2");
    ASSERT_TRUE(paneShows("c2"));
    // Taken in the wide layout and read again in the narrow one, so the test also relies on the
    // same list item living through the switch.
    QQuickItem* list = item("chat-list");
    ASSERT_TRUE(list);
    resize(760);
    ASSERT_TRUE(spinUntil([&] {
        settle();
        // Home and the chat make a depth of 2: the narrow layout has no pane, so the open chat
        // becomes a page of its own.
        return router().depth() == 2;
    }));
    EXPECT_EQ(router().currentLocation(), QStringLiteral("/chat/c2")) << "the pane's chat is pushed";
    router().pop();
    settle();
    EXPECT_TRUE(list->property("atYBeginning").toBool()) << "the narrow list starts with its top bar in view";
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return visible("header-search") != nullptr;
    }));
    clickTile("c4");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return router().currentLocation() == QStringLiteral("/chat/c4");
    }));
    // The way back: the pushed page is removed, leaving depth 1, and its chat, now c4, must turn
    // up in the pane and not the c2 it held before.
    resize(1280);
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return router().depth() == 1;
    })) << "the pushed chat goes into the pane";
    EXPECT_EQ(openChat(), QStringLiteral("c4"));
    EXPECT_TRUE(paneShows("c4"));
}

// Every page pushed over the home goes back with its back control, Esc, Alt+Left and the mouse's
// back button, in both layouts.
// On the narrow layout the header's profile chip shows the user's initials and opens the profile.
TEST_F(ChatListHome, TheNarrowHeadersProfileChipShowsTheInitialsAndOpensTheProfile) {
    show(700);
    QQuickItem* chip = visible("header-profile");
    ASSERT_TRUE(chip);
    // The first letters of the two words in the profile name set in show().
    EXPECT_TRUE(test::showsVisibleText(chip, QStringLiteral("МИ")));
    pointer->click(centre(chip));
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return router().currentLocation() == u"/profile";
    })) << router().currentLocation().toStdString();
}

TEST_F(ChatListHome, PushedPagesGoBackEveryWayInBothLayouts) {
    show(1280);
    // Goes back one page in the named way; a name other than the first three means the mouse's
    // back button.
    const auto back = [&](const char* how) {
        if (QLatin1String(how) == QLatin1String("control")) {
            QQuickItem* link = visible("placeholderBack");
            ASSERT_TRUE(link) << "a back control";
            // The page answers once it has slid in.
            ASSERT_TRUE(spinUntil([&] {
                settle();
                return link->mapToScene(QPointF(0, 0)).x() < 1;
            }));
            // Clicks again in each round until the page is gone, as one click may come too early
            // to be taken. It stops at depth 1, so no further click reaches the home.
            ASSERT_TRUE(spinUntil(
                [&] {
                    pointer->click(centre(link));
                    settle();
                    return router().depth() == 1;
                },
                2000));
        } else if (QLatin1String(how) == QLatin1String("esc")) {
            key(Qt::Key_Escape);
        } else if (QLatin1String(how) == QLatin1String("alt-left")) {
            key(Qt::Key_Left, Qt::AltModifier);
        } else {
            QTest::mouseClick(window.get(), Qt::BackButton, Qt::NoModifier, QPoint(300, 300));
        }
        settle();
    };
    for (int width : {1280, 760}) {
        resize(width);
        // Two widths by four ways make eight rounds, each starting from the home alone and ending
        // there.
        for (const char* how : {"control", "esc", "alt-left", "mouse"}) {
            SCOPED_TRACE(testing::Message() << width << " " << how);
            const int depthBefore = router().depth();
            router().pushLocation(QStringLiteral("/day"));
            ASSERT_EQ(router().depth(), depthBefore + 1) << router().currentLocation().toStdString();
            ASSERT_TRUE(spinUntil([&] {
                settle();
                return visible("placeholder:DayPlanPage") != nullptr;
            }));
            QQuickItem* notice = visible("placeholderBody");
            ASSERT_TRUE(notice);
            EXPECT_EQ(notice->property("text").toString(), QStringLiteral("Этот раздел появится позже"));
            back(how);
            EXPECT_EQ(router().depth(), 1);
            // Waits until the leaving page is out of sight, or the next round could find the old
            // page and take it for the new one.
            EXPECT_TRUE(spinUntil([&] {
                settle();
                return visible("placeholder:DayPlanPage") == nullptr;
            }));
        }
    }
    // The narrow layout's chat is a pushed page too.
    clickTile("c3");
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return router().depth() == 2;
    }));
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return visible("chat-back") != nullptr;
    }));
    // Esc closes the chat here by popping its page, where in the wide layout it empties the pane.
    key(Qt::Key_Escape);
    EXPECT_EQ(router().depth(), 1);
}

}  // namespace
}  // namespace orvel::test
