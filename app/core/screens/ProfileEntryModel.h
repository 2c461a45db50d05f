#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/providers/ProviderContainer.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel {

// The profile entry of a tab's header: the signed-in user's name for the initials, and the way to
// the profile through the navigator, for the tabs of areas that cannot reach the shell.
class ProfileEntryModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString profileName READ profileName NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    QString profileName() const { return profileName_; }
    // Puts the profile on top.
    Q_INVOKABLE void openProfile() const { pushRoute(QStringLiteral("/profile")); }

signals:
    void changed();

protected:
    void attached() override;

private:
    QString profileName_;
    ProviderSubscription subscription_;
};

}  // namespace orvel
