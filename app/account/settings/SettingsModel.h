#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"
#include "core/settings/SettingsTypes.h"

namespace orvel::account {

QString themeChoiceLabel(ThemeChoice choice);
QString appLanguageLabel(AppLanguage language);

// The settings screen ("/settings") with its language and appearance sheets: the rows' trailing
// values, the outbox count, and the choices applied through the setting notifiers.
class SettingsModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString onDeviceValue READ onDeviceValue NOTIFY stateChanged)
    Q_PROPERTY(QString themeValue READ themeValue NOTIFY stateChanged)
    Q_PROPERTY(QString languageValue READ languageValue NOTIFY stateChanged)
    Q_PROPERTY(int outboxCount READ outboxCount NOTIFY stateChanged)
    Q_PROPERTY(QString outboxSubtitle READ outboxSubtitle NOTIFY stateChanged)
    // Rows of the sheets: key, label, subtitle, selected.
    Q_PROPERTY(QVariantList themeChoices READ themeChoices NOTIFY stateChanged)
    Q_PROPERTY(QVariantList languages READ languages NOTIFY stateChanged)
    Q_PROPERTY(bool liveBackground READ liveBackground NOTIFY stateChanged)
    Q_PROPERTY(bool splashHaptics READ splashHaptics NOTIFY stateChanged)
    // Whether the application shell runs (its desktop section is shown then).
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    QString onDeviceValue() const;
    QString themeValue() const { return themeChoiceLabel(theme_).toLower(); }
    QString languageValue() const { return appLanguageLabel(language_); }
    int outboxCount() const { return int(outbox_); }
    QString outboxSubtitle() const;
    QVariantList themeChoices() const;
    QVariantList languages() const;
    bool liveBackground() const { return liveBackground_; }
    bool splashHaptics() const;
    QVariantMap texts() const;
    // Where the back link leads: "Профиль" over the profile, else "Назад".
    QString backPlace() const;

    // Index in enum order.
    Q_INVOKABLE void selectLanguage(int index);
    Q_INVOKABLE void applyThemeChoice(int index);
    Q_INVOKABLE void setLiveBackground(bool on);
    Q_INVOKABLE void setSplashHaptics(bool on);

signals:
    void stateChanged();

protected:
    void attached() override;
    void retranslate() override { emit stateChanged(); }

private:
    ThemeChoice theme_ = ThemeChoice::System;
    AppLanguage language_ = AppLanguage::System;
    bool liveBackground_ = true;
    bool onDeviceAi_ = true;
    qint64 outbox_ = 0;
    std::vector<ProviderSubscription> subscriptions_;
};

}  // namespace orvel::account
