/*
 * Stands in for a call room when none can be had: the factory ignores its options and builds a
 * room whose joining fails.
 */
#include "calls/room/UnavailableCallRoom.h"

#include "calls/CallsTexts.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

QCoro::Task<> UnavailableCallRoom::connect(QString, QString) {
    throw CallRoomError(QStringLiteral("room_unavailable"), uiText(call_texts::roomUnavailable));
    // The co_return makes this a coroutine, so the error reaches the caller through the awaited
    // task.
    co_return;
}

CallRoomFactory unavailableCallRoomFactory() {
    return [](const CallRoomOptions&) -> std::unique_ptr<CallRoom> { return std::make_unique<UnavailableCallRoom>(); };
}

}  // namespace orvel::calls
