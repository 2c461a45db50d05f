#include "shell/notifications/NotificationRouter.h"

#include "core/async/Spawn.h"
#include "core/navigation/Location.h"
#include "shell/ShellLog.h"
#include "shell/notifications/NotificationRoutes.h"
#include "shell/routing/Router.h"

namespace orvel::shell {

namespace {

bool isTabRoot(const QString& path) {
    return path == QLatin1String("/chats") || path == QLatin1String("/feed") || path == QLatin1String("/orvel") ||
           path == QLatin1String("/calls");
}

// The result is not used: a failed registration is not reported to the user.
QCoro::Task<> sendToken(std::shared_ptr<PushTokenRegistrar> registrar, std::optional<PushTokenMap> token) {
    co_await registrar->registerPushToken(std::move(token));
}

}  // namespace

NotificationRouter::NotificationRouter(PushService& push, Router& router, PushRegistrarFactory registrars,
                                       QObject* parent)
    : QObject(parent), push_(&push), router_(&router), registrars_(std::move(registrars)) {}

NotificationRouter::~NotificationRouter() = default;

void NotificationRouter::start() {
    if (started_ || !push_) return;
    started_ = true;
    connect(push_, &PushService::tokenChanged, this, &NotificationRouter::tokenChanged);
    connect(push_, &PushService::notificationTapped, this, &NotificationRouter::openNotificationRoute);
    spawn([](QPointer<PushService> push, QPointer<NotificationRouter> self) -> QCoro::Task<> {
        const std::optional<QVariantMap> payload = co_await push->launchNotification();
        if (payload && self) self->openNotificationRoute(*payload);
    }(push_, this));
}

void NotificationRouter::sessionChanged(const AuthState& state) {
    registrar_.reset();
    if (!state.isSignedIn() || !registrars_) return;
    registrar_ = registrars_();
    if (registrar_) spawn(sendToken(registrar_, std::nullopt));
}

void NotificationRouter::tokenChanged(const PushTokenMap& token) {
    if (registrar_) spawn(sendToken(registrar_, token));
}

void NotificationRouter::openNotificationRoute(const QVariantMap& payload) {
    const std::optional<QString> route = routeForNotification(payload);
    if (!route || !router_) return;
    const QString path = parseLocation(*route).path;
    if (isTabRoot(path)) {
        router_->go(*route);
        return;
    }
    router_->go(QStringLiteral("/chats"));
    router_->pushLocation(*route);
}

}  // namespace orvel::shell
