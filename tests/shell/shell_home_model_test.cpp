/*
 * Checks the values the home scaffold model offers to QML, from tab maps to side panel and chat
 * pane, and the kit's text table. The model tests build a Router at /chats and put a model over
 * it, with no window or QML engine. Texts are read in Russian first; a local test::EnglishTexts
 * then turns the language to English, so Russian expectations have to stand above that
 * declaration.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "design/kit/KitTexts.h"
#include "shell/routing/Router.h"
#include "shell/shell/HomeScaffoldModel.h"
#include "support/EnglishTexts.h"
#include "support/QtPrinters.h"

namespace orvel::shell {
namespace {

// Asks the model for its tab list anew on each call, so a changed language, badge or selection
// shows in the next read.
QVariantMap tab(const HomeScaffoldModel& model, int index) { return model.tabs().at(index).toMap(); }

TEST(HomeScaffoldModelState, TabsInBranchOrderWithLabelsPerLanguage) {
    Router router(RouteTable::application(), {}, "/chats");
    HomeScaffoldModel model(&router);
    const QStringList glyphs = {"chats", "feed", "swan", "phone"};
    const QStringList ru = {"Чаты", "Лента", "Orvel", "Звонки"};
    const QStringList en = {"Chats", "Feed", "Orvel", "Calls"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tab(model, i).value("glyph").toString(), glyphs[i]);
        EXPECT_EQ(tab(model, i).value("label").toString(), ru[i]);
    }
    EXPECT_EQ(model.settingsLabel(), QStringLiteral("Настройки"));
    // The model is not rebuilt here: the same object has to answer in English from now on.
    test::EnglishTexts english;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tab(model, i).value("label").toString(), en[i]);
    EXPECT_EQ(model.profileLabel(), QStringLiteral("Profile"));
    EXPECT_EQ(model.tabScreens(), (QStringList{"ChatListTab", "FeedTab", "AssistantTab", "CallsTab"}));
}

TEST(HomeScaffoldModelState, OnlyTheChatsTabCarriesABadgeAndItsLabelSaysTheCount) {
    Router router(RouteTable::application(), {}, "/chats");
    HomeScaffoldModel model(&router);
    EXPECT_EQ(tab(model, 0).value("badge").toInt(), 0);
    EXPECT_EQ(tab(model, 0).value("accessibleName").toString(), QStringLiteral("Чаты"))
        << "no count without unread chats";
    // 120 is past the cap of 99, so the drawn text is shortened while the accessible name keeps
    // the full count.
    model.setUnreadChats(120);
    EXPECT_EQ(tab(model, 0).value("badgeText").toString(), QStringLiteral("99+"));
    EXPECT_EQ(tab(model, 0).value("accessibleName").toString(), QStringLiteral("Чаты, новых: 120"));
    test::EnglishTexts english;
    model.setUnreadChats(3);
    EXPECT_EQ(tab(model, 0).value("accessibleName").toString(), QStringLiteral("Chats, new: 3"));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(tab(model, i).value("badge").toInt(), 0);
}

TEST(HomeScaffoldModelState, FollowsTheRouterAndNavigatesThroughIt) {
    Router router(RouteTable::application(), {}, "/chats");
    HomeScaffoldModel model(&router);
    // The spy listens before the width changes, so the single signal expected below also shows
    // that setWidth does not report a new index.
    QSignalSpy index(&model, &HomeScaffoldModel::currentIndexChanged);
    // Wide enough for the side panel, so its later hiding comes from the tab alone.
    model.setWidth(1500);
    EXPECT_TRUE(model.sidePanelVisible());
    model.switchTab(2);
    EXPECT_EQ(model.currentIndex(), 2);
    EXPECT_TRUE(tab(model, 2).value("selected").toBool());
    EXPECT_FALSE(model.sidePanelVisible()) << "hidden on the assistant tab";
    EXPECT_EQ(index.count(), 1);
    model.openSettings();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/settings"));
    router.pop();
    model.openProfile();
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/profile"));

    model.setOpenChat(QStringLiteral("orvel"));
    EXPECT_EQ(model.chatPane(), QStringLiteral("assistant"));
    model.setOpenChat(QStringLiteral("dm:a:b"));
    EXPECT_EQ(model.chatPane(), QStringLiteral("chat"));
    EXPECT_EQ(model.openChatId(), QStringLiteral("dm:a:b"));
}

TEST(KitTextsTable, SearchHintAndOfflineNoticeInBothLanguages) {
    EXPECT_EQ(design::kittext::byKey("search"), QStringLiteral("Поиск"));
    EXPECT_EQ(design::kittext::byKey("offlineRetry"), QStringLiteral("Проверить ещё раз"));
    // The hyphen is U+2011, the non-breaking one; a plain hyphen would not match.
    EXPECT_TRUE(design::kittext::byKey("offlineBody").startsWith(QStringLiteral("Включите Wi\u2011Fi")));
    EXPECT_TRUE(design::kittext::byKey("nothing").isEmpty());
    test::EnglishTexts english;
    EXPECT_EQ(design::kittext::byKey("search"), QStringLiteral("Search"));
    EXPECT_EQ(design::kittext::byKey("offlineTitle"), QStringLiteral("No connection"));
}

}  // namespace
}  // namespace orvel::shell
