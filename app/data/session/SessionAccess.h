#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/settings/SettingsTypes.h"

namespace orvel::data {

// `Identity` (core/settings/SettingsTypes.h) is the signed-in user and device; every per-user
// resource of the data layer is derived from it.

// The stored session tokens, as far as the data layer reads them.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    // The stored access token, or none; never refreshes.
    virtual QCoro::Task<std::optional<QString>> readAccessToken() = 0;
};

// The session controller, as far as the data layer calls it.
class SessionController {
public:
    virtual ~SessionController() = default;
    // The REST clients' 401 callback: refreshes once (or signs out); does nothing while a refresh runs.
    virtual QCoro::Task<> handleUnauthorized() = 0;
    // The stored access token, or (forced, or none stored) a refreshed one; fails with ApiException
    // 401 "unauthorized" when no session can be had.
    virtual QCoro::Task<QString> getAccessToken(bool forceRefresh = false) = 0;
};

// The REST clients' `onUnauthorized`: starts the controller's handleUnauthorized without waiting for
// it. Does nothing once the controller is gone.
std::function<void()> sessionUnauthorizedHook(std::weak_ptr<SessionController> controller);

}  // namespace orvel::data
