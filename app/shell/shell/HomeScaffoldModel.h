#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <optional>

#include "shell/shell/HomeLayout.h"

namespace orvel::shell {

class Router;

// The state of the home scaffold: the layout for the available width, the tabs with their labels
// and badges, the open chat and the side panel. Holds no state of its own beyond its inputs.
class HomeScaffoldModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(int listColumnWidth READ listColumnWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool sidePanelVisible READ sidePanelVisible NOTIFY layoutChanged)
    Q_PROPERTY(QString chatPane READ chatPane NOTIFY layoutChanged)
    Q_PROPERTY(QString openChatId READ openChatId NOTIFY layoutChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QStringList tabScreens READ tabScreens CONSTANT)
    Q_PROPERTY(QString settingsLabel READ settingsLabel NOTIFY tabsChanged)
    Q_PROPERTY(QString profileLabel READ profileLabel NOTIFY tabsChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY tabsChanged)
    Q_PROPERTY(int railWidth READ railWidth CONSTANT)
    Q_PROPERTY(int sidePanelWidth READ sidePanelWidth CONSTANT)
public:
    explicit HomeScaffoldModel(Router* router, QObject* parent = nullptr);

    double width() const { return width_; }
    void setWidth(double width);
    bool wide() const { return layout_.wide; }
    int listColumnWidth() const { return layout_.listColumnWidth; }
    bool sidePanelVisible() const { return layout_.sidePanel; }
    QString chatPane() const;  // "empty", "assistant" or "chat"
    QString openChatId() const { return openChat_.value_or(QString()); }
    const HomeLayout& layout() const { return layout_; }
    int currentIndex() const;
    QVariantList tabs() const;
    // The screens of the four branches, in tab order.
    QStringList tabScreens() const;
    QString settingsLabel() const;
    QString profileLabel() const;
    QString profileName() const { return profileName_; }
    int railWidth() const { return kRailWidth; }
    int sidePanelWidth() const { return kSidePanelWidth; }

    // Inputs from the application's state.
    void setOpenChat(const std::optional<QString>& chatId);
    void setSidePanelOn(bool on);
    void setUnreadChats(int count);  // chats with unread messages, 0 while the list loads
    void setProfileName(const QString& name);

    // The tab's label with its badge count for accessibility, in the current language.
    static QString accessibleLabel(const QString& label, int count);

    // The language changed: the labels are taken again.
    void textsChanged() { emit tabsChanged(); }

    Q_INVOKABLE void switchTab(int index);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openProfile();

signals:
    void layoutChanged();
    void currentIndexChanged();
    void tabsChanged();

private:
    void relayout();

    QPointer<Router> router_;
    double width_ = 0;
    HomeLayout layout_;
    std::optional<QString> openChat_;
    bool sidePanelOn_ = true;
    int unreadChats_ = 0;
    QString profileName_;
};

}  // namespace orvel::shell
