#pragma once

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

#include "calls/api/GroupCallState.h"
#include "calls/group/GroupCallRules.h"
#include "chats/repository/Contact.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::calls {

// The bar over a group chat's messages while the group has a call: who is in it, how many of how
// many, and a tap that joins it while there is room.
class GroupCallBarModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY changed)
    Q_PROPERTY(QString groupTitle READ groupTitle WRITE setGroupTitle NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QStringList avatarIds READ avatarIds NOTIFY changed)
    Q_PROPERTY(QStringList avatarNames READ avatarNames NOTIFY changed)
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(bool actionAccent READ actionAccent NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
public:
    explicit GroupCallBarModel(QObject* parent = nullptr);
    ~GroupCallBarModel() override;

    QString groupId() const { return groupId_; }
    void setGroupId(const QString& id);
    QString groupTitle() const { return groupTitle_; }
    void setGroupTitle(const QString& title);

    bool shown() const { return view_.shown; }
    QString heading() const { return view_.heading; }
    QString line() const { return view_.line; }
    QString icon() const { return view_.icon; }
    QStringList avatarIds() const { return view_.avatarIds; }
    QStringList avatarNames() const { return view_.avatarNames; }
    QString action() const { return view_.action; }
    bool actionAccent() const { return view_.actionAccent; }
    QString accessibleLabel() const { return view_.accessibleLabel; }

    // Opens the group's call when I am not in it and there is room; otherwise nothing.
    Q_INVOKABLE void tap();

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { redraw(); }

private:
    void follow();
    void redraw();

    QString groupId_;
    QString groupTitle_;
    std::optional<GroupCallState> state_;
    std::vector<chats::Contact> contacts_;
    QString myId_;
    GroupCallBarView view_;
    ProviderSubscription stateWatch_;
    std::vector<ProviderSubscription> watches_;
};

}  // namespace orvel::calls
