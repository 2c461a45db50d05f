/*
 * Gathers the width, open chat, side panel setting, unread count and profile name, and derives
 * from them what the home scaffold binds to. Inputs that affect the layout go through relayout(),
 * which asks homeLayoutFor() for a fresh value and signals only a difference. Tab texts and badges
 * are built anew at each read, so tabsChanged is enough to refresh them. Navigation is passed to
 * the router, whose current tab comes back through its signal.
 */
#include "shell/shell/HomeScaffoldModel.h"

#include "core/text/AppStrings.h"
#include "shell/routing/Router.h"

namespace orvel::shell {

namespace {

struct TabDef {
    const char* glyph;
    TextPair label;
    const char* route;
};
// Rows are read by HomeTab index, so their order must follow that enum.
constexpr TabDef kTabs[TabCount] = {
    {"chats", {u"Чаты", u"Chats"}, "/chats"},
    {"feed", {u"Лента", u"Feed"}, "/feed"},
    {"swan", {u"Orvel", u"Orvel"}, "/orvel"},
    {"phone", {u"Звонки", u"Calls"}, "/calls"},
};
constexpr TextPair kSettings{u"Настройки", u"Settings"};
constexpr TextPair kProfile{u"Профиль", u"Profile"};
constexpr TextPair kNewCount{u", новых: ", u", new: "};

}  // namespace

HomeScaffoldModel::HomeScaffoldModel(Router* router, QObject* parent) : QObject(parent), router_(router) {
    if (router_) {
        connect(router_, &Router::currentTabChanged, this, [this]() {
            // The current tab is an input of the layout, since the side panel is hidden on the
            // assistant tab. The layout is brought up to date before the tab signals go out.
            relayout();
            emit currentIndexChanged();
            // Each tab entry carries its own selected flag, so a switch of tab changes the list as
            // well.
            emit tabsChanged();
        });
    }
}

void HomeScaffoldModel::setWidth(double width) {
    if (width == width_) return;
    width_ = width;
    relayout();
}

void HomeScaffoldModel::relayout() {
    const HomeLayout next = homeLayoutFor(width_, sidePanelOn_, currentIndex(), openChat_);
    if (next == layout_) return;
    layout_ = next;
    emit layoutChanged();
}

QString HomeScaffoldModel::chatPane() const {
    switch (layout_.chatPane) {
        case ChatPane::Empty:
            return QStringLiteral("empty");
        case ChatPane::Assistant:
            return QStringLiteral("assistant");
        case ChatPane::Chat:
            return QStringLiteral("chat");
    }
    return QStringLiteral("empty");
}

// The router owns the current tab; once it is gone the index falls back to 0, the chats tab.
int HomeScaffoldModel::currentIndex() const { return router_ ? router_->currentTab() : 0; }

QString HomeScaffoldModel::accessibleLabel(const QString& label, int count) {
    // With the English texts, "Chats" and 3 give "Chats, new: 3"; a count of 0 leaves the label
    // bare.
    return count >= 1 ? label + uiText(kNewCount) + QString::number(count) : label;
}

QVariantList HomeScaffoldModel::tabs() const {
    QVariantList list;
    for (int i = 0; i < TabCount; ++i) {
        // Only the chats tab has a count; the others get 0 and with it an empty badge text.
        const int badge = i == TabChats ? unreadChats_ : 0;
        const QString label = uiText(kTabs[i].label);
        QVariantMap tab;
        tab.insert(QStringLiteral("glyph"), QString::fromLatin1(kTabs[i].glyph));
        tab.insert(QStringLiteral("label"), label);
        tab.insert(QStringLiteral("route"), QString::fromLatin1(kTabs[i].route));
        tab.insert(QStringLiteral("badge"), badge);
        tab.insert(QStringLiteral("badgeText"), badge > 0 ? countBadgeText(badge) : QString());
        tab.insert(QStringLiteral("accessibleName"), accessibleLabel(label, badge));
        tab.insert(QStringLiteral("selected"), i == currentIndex());
        list.append(tab);
    }
    return list;
}

QStringList HomeScaffoldModel::tabScreens() const {
    QStringList screens;
    for (const ShellBranch& branch : RouteTable::application().branches()) screens.append(branch.screen);
    return screens;
}

QString HomeScaffoldModel::settingsLabel() const { return uiText(kSettings); }
QString HomeScaffoldModel::profileLabel() const { return uiText(kProfile); }

void HomeScaffoldModel::setOpenChat(const std::optional<QString>& chatId) {
    if (chatId == openChat_) return;
    openChat_ = chatId;
    relayout();
    // openChatId is notified by layoutChanged too. Going from one ordinary chat to another leaves
    // the HomeLayout equal, so relayout() stays silent and this signal is what tells the bindings.
    emit layoutChanged();
}

void HomeScaffoldModel::setSidePanelOn(bool on) {
    if (on == sidePanelOn_) return;
    sidePanelOn_ = on;
    relayout();
}

void HomeScaffoldModel::setUnreadChats(int count) {
    if (count == unreadChats_) return;
    unreadChats_ = count;
    emit tabsChanged();
}

void HomeScaffoldModel::setProfileName(const QString& name) {
    if (name == profileName_) return;
    profileName_ = name;
    emit tabsChanged();
}

void HomeScaffoldModel::switchTab(int index) {
    if (router_) router_->switchTab(index);
}

void HomeScaffoldModel::openSettings() {
    if (router_) router_->pushLocation(QStringLiteral("/settings"));
}

void HomeScaffoldModel::openProfile() {
    if (router_) router_->pushLocation(QStringLiteral("/profile"));
}

}  // namespace orvel::shell
