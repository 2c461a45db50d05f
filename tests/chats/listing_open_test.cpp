/*
 * Checks the two ways openChatById shows a chat: as a routed page in narrow layouts, and as the id
 * held in chatToOpenProvider in wide ones. Each test acts through the fixture's container, then
 * compares the router's depth and location and the provider's value with those from before the
 * call.
 */
#include <gtest/gtest.h>

#include "chats/listing/ChatOpening.h"
#include "core/hooks/ShellInputs.h"
#include "core/host/DesktopProviders.h"
#include "shell/routing/RouterProvider.h"
#include "support/SettingsKit.h"

namespace orvel::chats {
namespace {

class ChatOpeningTest : public ::testing::Test {
protected:
    ChatOpeningTest()
        : container({settings.override(), sessionStateProvider.overrideWithValue(AuthState::signedIn())}),
          router(container.read(shell::routerProvider)) {}

    // Declaration order matters: the container is built from the settings override, and the router
    // is read from that container.
    test::SettingsKit settings;
    ProviderContainer container;
    std::shared_ptr<shell::Router> router;
};

TEST_F(ChatOpeningTest, NarrowLayoutsPushOrReplaceTheChatPage) {
    const int base = router->depth();
    openChatById(container, false, QStringLiteral("dm:a b:me"));
    EXPECT_EQ(router->depth(), base + 1);
    // The id becomes one path segment, so its colons turn into %3A and its space into %20.
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/chat/dm%3Aa%20b%3Ame"));
    openChatById(container, false, QStringLiteral("c2"), true);
    EXPECT_EQ(router->depth(), base + 1) << "the current page was replaced";
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/chat/c2"));
    EXPECT_EQ(container.read(chatToOpenProvider), std::nullopt);
}

TEST_F(ChatOpeningTest, WideLayoutsSelectTheChatInThePane) {
    const int base = router->depth();
    openChatById(container, true, QStringLiteral("c1"));
    EXPECT_EQ(container.read(chatToOpenProvider), QStringLiteral("c1"));
    EXPECT_EQ(router->depth(), base) << "no page is pushed";

    // A narrow open pushes a page, which gives the replacing call below something to close.
    openChatById(container, false, QStringLiteral("contacts-stand-in"));
    openChatById(container, true, QStringLiteral("c2"), true);
    EXPECT_EQ(container.read(chatToOpenProvider), QStringLiteral("c2"));
    EXPECT_EQ(router->depth(), base) << "the page it was opened from is closed";

    // Opened over another page (contacts by Ctrl+N over the settings): both go, the pane is in front.
    router->pushLocation(QStringLiteral("/settings"));
    router->pushLocation(QStringLiteral("/contacts"));
    ASSERT_EQ(router->depth(), base + 2);
    // Replacing in a wide layout drops both pushed pages, from base + 2 to base.
    openChatById(container, true, QStringLiteral("c3"), true);
    EXPECT_EQ(container.read(chatToOpenProvider), QStringLiteral("c3"));
    EXPECT_EQ(router->depth(), base);
}

}  // namespace
}  // namespace orvel::chats
