#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "core/providers/ScopedViewModel.h"

namespace orvel {
class DesktopEventHub;
}

namespace orvel::shell {

// The desktop block of the settings screen: launch at startup (asked from the host each time the
// section is created) and the texts of the shortcuts dialog.
class DesktopSettingsModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant enabled READ enabledValue NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString autostartTitle READ autostartTitle NOTIFY changed)
    Q_PROPERTY(QString autostartSubtitle READ autostartSubtitle NOTIFY changed)
    Q_PROPERTY(QString autostartAction READ autostartAction NOTIFY changed)
    Q_PROPERTY(bool autostartActionIsAccent READ autostartActionIsAccent NOTIFY changed)
    Q_PROPERTY(QString shortcutsTitle READ shortcutsTitle NOTIFY changed)
    Q_PROPERTY(QVariantList shortcutLines READ shortcutLines NOTIFY changed)
    Q_PROPERTY(QString dialogAction READ dialogAction NOTIFY changed)
public:
    // From QML: the host's channel comes from the provider scope, and the state is asked for then.
    explicit DesktopSettingsModel(QObject* parent = nullptr);
    explicit DesktopSettingsModel(DesktopEventHub* hub, QObject* parent = nullptr);

    // Asks the host for the current state; called once when the section is created.
    void load();
    Q_INVOKABLE void toggleAutostart();

    std::optional<bool> enabled() const { return enabled_; }
    QVariant enabledValue() const { return enabled_ ? QVariant(*enabled_) : QVariant(); }
    bool busy() const { return busy_; }

    QString autostartTitle() const;
    QString autostartSubtitle() const;
    QString autostartAction() const;
    bool autostartActionIsAccent() const { return enabled_ != true; }
    QString shortcutsTitle() const;
    // Lines "keys — description".
    QVariantList shortcutLines() const;
    QString dialogAction() const;

signals:
    void changed();

private:
    void attached() override;
    void retranslate() override { emit changed(); }

    std::shared_ptr<DesktopEventHub> ownHub_;
    QPointer<DesktopEventHub> hub_;
    std::optional<bool> enabled_;
    bool busy_ = false;
};

}  // namespace orvel::shell
