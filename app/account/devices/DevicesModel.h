#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "account/api/AccountApi.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The glyph of a device's platform, compared exactly.
QString deviceGlyph(const QString& platform);
// "сейчас" within 5 minutes (or later than now), else the list timestamp, "сегодня, " before a time of today.
QString lastSeenText(const std::optional<QDateTime>& seen, const QDateTime& now);
// "основное" for the main device, then the last-seen text, the non-empty ones joined by " · ".
QString deviceSubtitle(const LinkedDevice& device, const QDateTime& now);

// The devices screen ("/devices"): the device in hand apart from the others, and signing another one
// out. Each row is a map of id, name, icon and subtitle.
class DevicesModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap thisDevice READ thisDevice NOTIFY stateChanged)  // empty when not listed
    Q_PROPERTY(QVariantList otherDevices READ otherDevices NOTIFY stateChanged)
    Q_PROPERTY(QString revoking READ revoking NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    bool loading() const { return loading_ && !devices_; }
    bool failed() const { return failed_; }
    QVariantMap thisDevice() const;
    QVariantList otherDevices() const;
    const QString& revoking() const { return revoking_; }
    QVariantMap texts() const;

    // The confirmation's title for a device.
    Q_INVOKABLE QString confirmTitle(const QString& name) const;
    // Runs after the dialog answered yes: signs the device out and fetches the list again.
    Q_INVOKABLE void revoke(const QString& deviceId);

signals:
    void stateChanged();
    // A 4-second notice for the screen.
    void notice(const QString& text);

protected:
    void attached() override;
    void retranslate() override { emit stateChanged(); }

private:
    friend struct DeviceRevoke;
    // Index of "this device" in the list, or -1.
    int thisIndex() const;
    QVariantMap row(const LinkedDevice& device) const;

    std::optional<QList<LinkedDevice>> devices_;
    std::optional<QString> ownDeviceId_;
    bool loading_ = true;
    bool failed_ = false;
    QString revoking_;
    ProviderSubscription devicesSubscription_;
    ProviderSubscription identitySubscription_;
};

}  // namespace orvel::account
