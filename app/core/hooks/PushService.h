#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

using PushTokenMap = QMap<QString, QString>;

enum class PushPermission { Granted, Denied, Unsupported, NotDetermined, Provisional };

// The platform's push notifications: token changes and taps arrive as signals.
class PushService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PushService() override = default;

    // The payload of the notification that started the application, or none.
    virtual QCoro::Task<std::optional<QVariantMap>> launchNotification() = 0;
    virtual QCoro::Task<std::optional<PushTokenMap>> currentToken() = 0;
    virtual QCoro::Task<PushPermission> permissionStatus() = 0;
    virtual QCoro::Task<PushPermission> requestPermission() = 0;

signals:
    void tokenChanged(const PushTokenMap& token);
    void notificationTapped(const QVariantMap& payload);
};

// The desktop edition's push service: no token, no taps, no launch notification.
class NoPushService final : public PushService {
    Q_OBJECT
public:
    using PushService::PushService;
    QCoro::Task<std::optional<QVariantMap>> launchNotification() override { co_return std::nullopt; }
    QCoro::Task<std::optional<PushTokenMap>> currentToken() override { co_return std::nullopt; }
    QCoro::Task<PushPermission> permissionStatus() override { co_return PushPermission::Unsupported; }
    QCoro::Task<PushPermission> requestPermission() override { co_return PushPermission::Unsupported; }
};

// Sends the device's push token to the server (built per signed-in session by the account area).
class PushTokenRegistrar {
public:
    virtual ~PushTokenRegistrar() = default;
    // Without a map it reads the current token first. True when a token was sent.
    virtual QCoro::Task<bool> registerPushToken(std::optional<PushTokenMap> token = std::nullopt) = 0;
};

// Builds a registrar for the signed-in session, or null when there is no API client.
using PushRegistrarFactory = std::function<std::shared_ptr<PushTokenRegistrar>()>;

}  // namespace orvel
