/*
 * Shows the account's linked devices, with the user's own apart from the others, and revokes one
 * on request. attached keeps two independent inputs, the own device id and the device list, and
 * thisIndex joins them on each read, so they may arrive in either order. revoke marks the device
 * and starts DeviceRevoke::run. On success that task does not edit devices_ but invalidates
 * linkedDevicesProvider, and the new list comes back through the subscription.
 */
#include "account/devices/DevicesModel.h"

#include <QPointer>

#include "account/AccountText.h"
#include "account/api/AccountProviders.h"
#include "account/devices/DevicesTexts.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/text/Formatters.h"
#include "data/net/ApiException.h"
#include "data/session/SessionProviders.h"

namespace orvel::account {

// The comparison is exact and in lower case; any other value, an empty one included, gets the
// phone icon.
QString deviceGlyph(const QString& platform) {
    if (platform == QLatin1String("web")) return QStringLiteral("globe");
    if (platform == QLatin1String("windows") || platform == QLatin1String("macos") ||
        platform == QLatin1String("linux"))
        return QStringLiteral("monitor");
    return QStringLiteral("mobile");
}

// A missing or invalid time gives an empty text, which deviceSubtitle leaves out together with its
// separator.
QString lastSeenText(const std::optional<QDateTime>& seen, const QDateTime& now) {
    if (!seen || !seen->isValid()) return QString();
    // 299 seconds ago still counts as just now, 300 does not. A time ahead of this clock gives a
    // negative difference and counts as just now too.
    if (seen->secsTo(now) < 5 * 60) return uiText(devices_text::justNow);
    const QString text = formatListTimestamp(*seen, now);
    // A colon is taken as the sign of a clock time, which gets the prefix for today; a text
    // without one stays as it is.
    return text.contains(QLatin1Char(':')) ? uiText(devices_text::todayPrefix) + text : text;
}

QString deviceSubtitle(const LinkedDevice& device, const QDateTime& now) {
    QStringList parts;
    if (device.primary) parts << uiText(devices_text::main);
    const QString seen = lastSeenText(device.lastSeen, now);
    if (!seen.isEmpty()) parts << seen;
    return parts.join(QStringLiteral(" · "));
}

struct DeviceRevoke {
    // The container is passed separately from the screen, because the list has to be refreshed
    // even if the screen closes during the request.
    static QCoro::Task<> run(QPointer<DevicesModel> screen, ProviderContainer* container, QString deviceId) {
        const std::shared_ptr<AccountApi> api = container->read(accountApiProvider);
        QString failure;
        try {
            co_await api->revokeDevice(deviceId);
            // Reached only when the server accepted the revocation; a failed call jumps past it
            // and the list stays as it was.
            container->invalidate(linkedDevicesProvider);
        } catch (const data::ApiException& e) {
            failure = e.code() == QLatin1String("revoke_not_allowed") ? uiText(devices_text::notAllowed)
                                                                      : data::apiErrorText(e, accountLanguage());
        } catch (...) {
            // The mark is taken off before the error goes on, or the screen would keep showing a
            // revocation in progress.
            if (screen) {
                screen->revoking_.clear();
                emit screen->stateChanged();
            }
            throw;
        }
        if (!screen) co_return;
        if (!failure.isEmpty()) emit screen->notice(failure);
        // Another revoke may have started during the await. If B was chosen while A was running,
        // the end of A leaves the mark on B.
        if (screen->revoking_ == deviceId) screen->revoking_.clear();
        emit screen->stateChanged();
    }
};

void DevicesModel::attached() {
    ProviderContainer& c = *container();
    identitySubscription_ = c.listen(
        data::identityProvider,
        [this](const std::optional<std::optional<Identity>>&, const std::optional<Identity>& identity) {
            // Without an identity there is no own id, and thisIndex then falls back to the first
            // device.
            ownDeviceId_ = identity ? std::optional<QString>(identity->deviceId) : std::nullopt;
            emit stateChanged();
        },
        true);
    devicesSubscription_ = c.listen(
        linkedDevicesProvider,
        [this](const std::optional<AsyncValue<QList<LinkedDevice>>>&, const AsyncValue<QList<LinkedDevice>>& next) {
            loading_ = next.isLoading();
            failed_ = next.hasError();
            // Replaced only when there is a value, so the last list stays readable during a reload
            // or after an error.
            if (const QList<LinkedDevice>* list = next.valueOrNull()) devices_ = *list;
            emit stateChanged();
        },
        true);
}

// With devices A, B and C and own id B the result is 1, leaving A and C as the others. It is -1
// when there is no list, when the list is empty or when the own id is not in it; in that last case
// otherDevices returns every device.
int DevicesModel::thisIndex() const {
    if (!devices_ || devices_->isEmpty()) return -1;
    if (!ownDeviceId_) return 0;
    for (int i = 0; i < devices_->size(); ++i)
        if (devices_->at(i).deviceId == *ownDeviceId_) return i;
    return -1;
}

QVariantMap DevicesModel::row(const LinkedDevice& device) const {
    // The time comes from the container's clock, with the system clock as fallback when the model
    // has no container.
    const QDateTime now = container() ? container()->read(clockProvider)() : QDateTime::currentDateTime();
    return {
        {QStringLiteral("id"), device.deviceId},
        {QStringLiteral("name"), device.name},
        {QStringLiteral("icon"), deviceGlyph(device.platform)},
        {QStringLiteral("subtitle"), deviceSubtitle(device, now)},
    };
}

QVariantMap DevicesModel::thisDevice() const {
    const int index = thisIndex();
    return index < 0 ? QVariantMap() : row(devices_->at(index));
}

QVariantList DevicesModel::otherDevices() const {
    QVariantList out;
    if (!devices_) return out;
    const int own = thisIndex();
    for (int i = 0; i < devices_->size(); ++i)
        if (i != own) out << row(devices_->at(i));
    return out;
}

// The name stands between two texts, so each language can word the question around it.
QString DevicesModel::confirmTitle(const QString& name) const {
    return uiText(devices_text::askLead) + name + uiText(devices_text::askTail);
}

void DevicesModel::revoke(const QString& deviceId) {
    if (!container()) return;
    // Set before the task is created, since a QCoro task starts running at once and clears this
    // mark when it ends.
    revoking_ = deviceId;
    emit stateChanged();
    spawn(DeviceRevoke::run(QPointer<DevicesModel>(this), container(), deviceId), QStringLiteral("account.devices"));
}

QVariantMap DevicesModel::texts() const {
    namespace t = devices_text;
    return {
        {QStringLiteral("title"), uiText(t::title)},
        {QStringLiteral("back"), uiText(t::settingsPlace)},
        {QStringLiteral("loadFailed"), uiText(t::loadFailed)},
        {QStringLiteral("thisDevice"), uiText(devices_text::thisDevice)},
        {QStringLiteral("others"), uiText(devices_text::otherDevices)},
        {QStringLiteral("security"), uiText(t::security)},
        {QStringLiteral("cloudPassword"), uiText(t::cloudPassword)},
        {QStringLiteral("passkey"), uiText(t::passkey)},
        {QStringLiteral("soon"), uiText(t::comingSoon)},
        {QStringLiteral("note"), uiText(t::note)},
        {QStringLiteral("signOut"), uiText(t::signOut)},
        {QStringLiteral("askText"), uiText(t::askText)},
        {QStringLiteral("cancel"), uiText(t::cancel)},
    };
}

}  // namespace orvel::account
