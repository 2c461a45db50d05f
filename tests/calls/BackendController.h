/*
 * Joins a call controller to the TLS test backend, so that its requests go over a real connection
 * while rooms and timers stay under the test's control.
 */
#pragma once

#include <memory>

#include "calls/FakeCallRoom.h"
#include "calls/controller/CallController.h"
#include "data/tls/NetPolicy.h"
#include "support/BackendPins.h"
#include "support/FakeTime.h"
#include "support/TestBackend.h"

namespace orvel::test {

// A call controller whose calls client reaches the TLS test backend as `me`, over fake rooms and time.
struct BackendController {
    // The controller keeps a pointer to time, so time must outlive this object. The token is
    // "tok-" plus the user id, "tok-me" by default.
    BackendController(TestBackend& backend, FakeTime& time, QString me = QStringLiteral("me")) {
        calls::CallController::Deps deps;
        deps.api = std::make_shared<calls::CallsApi>(
            backend.httpsOrigin(), [me]() -> QCoro::Task<QString> { co_return QStringLiteral("tok-") + me; },
            std::shared_ptr<data::HttpClient>(data::httpClientForPolicy(backendPins(), backend.httpsOrigin(), time)));
        deps.session = std::make_shared<calls::CallSession>(rooms.factory());
        deps.myUserId = me;
        deps.timers = &time;
        controller = calls::CallController::create(std::move(deps));
    }
    // Disposes in the destructor body, while rooms and the other members still exist.
    ~BackendController() { controller->dispose(); }
    BackendController(const BackendController&) = delete;
    BackendController& operator=(const BackendController&) = delete;

    FakeRooms rooms;
    std::shared_ptr<calls::CallController> controller;
};

}  // namespace orvel::test
