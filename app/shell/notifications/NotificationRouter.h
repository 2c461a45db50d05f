#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/hooks/PushService.h"
#include "core/navigation/AuthState.h"

namespace orvel::shell {

class Router;

// Keeps the push token registered while signed in and turns tapped notifications into navigation.
class NotificationRouter : public QObject {
    Q_OBJECT
public:
    NotificationRouter(PushService& push, Router& router, PushRegistrarFactory registrars, QObject* parent = nullptr);
    ~NotificationRouter() override;

    // Subscribes to token changes and taps and starts waiting for the launch notification.
    void start();
    // Called with the current session state and every change.
    void sessionChanged(const AuthState& state);
    // Navigates to the payload's route: a tab root directly, anything else above the chat list.
    void openNotificationRoute(const QVariantMap& payload);

    PushTokenRegistrar* registrar() const { return registrar_.get(); }

private:
    void tokenChanged(const PushTokenMap& token);

    QPointer<PushService> push_;
    QPointer<Router> router_;
    PushRegistrarFactory registrars_;
    std::shared_ptr<PushTokenRegistrar> registrar_;  // shared with a registration in flight
    bool started_ = false;
};

}  // namespace orvel::shell
