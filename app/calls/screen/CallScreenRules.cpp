/*
 * Turns the state and failures of a call into the words its screen shows, and works out how video
 * tiles share an area. The functions keep no state: each result follows from the arguments and the
 * texts looked up during the call, so a caller asks again after a change. Both error functions
 * first test for an unavailable room, and the failure they receive must hold an exception, because
 * it is rethrown to learn its type.
 */
#include "calls/screen/CallScreenRules.h"

#include "calls/CallsTexts.h"
#include "calls/api/CallsApiException.h"
#include "calls/room/CallRoom.h"
#include "core/text/AppStrings.h"

namespace orvel::calls {

namespace t = call_screen_texts;

QString memberCountText(int count) {
    if (count <= 0) return uiText(t::group);
    return AppStrings::current().count(t::participants, count);
}

QString elapsedText(qint64 ms) {
    // Negative input is clamped to 00:00. 4503999 ms gives 4503 s, hence 75:03.
    const qint64 seconds = std::max<qint64>(0, ms / 1000);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString callOutcomeText(std::optional<CallEndReason> reason, bool outgoing) {
    if (!reason) return uiText(t::ended);
    switch (*reason) {
        case CallEndReason::declined:
            return uiText(t::declined);
        case CallEndReason::missed:
            return uiText(t::missed);
        case CallEndReason::failed:
            return uiText(t::failed);
        case CallEndReason::remoteEnded:
            return uiText(t::remoteEnded);
        case CallEndReason::removed:
            return uiText(t::removed);
        case CallEndReason::secretary:
            return uiText(outgoing ? t::secretaryOutgoing : t::secretaryIncoming);
        // A plain hang-up reads the same as no reason at all; only the secretary's outcome depends
        // on who placed the call.
        case CallEndReason::hangUp:
            break;
    }
    return uiText(t::ended);
}

QString callStatusLine(const CallStatusInput& in) {
    if (!in.live) {
        if (in.demoJoined) return uiText(t::connectingServer);
        return in.group ? memberCountText(in.memberCount) : in.contactHandle;
    }
    // A live call whose state is not known yet counts as idle and so reads as connecting.
    switch (in.state.value_or(CallState::idle)) {
        case CallState::ringing:
            // Tested before group, so an incoming group call also shows the handle rather than a
            // member count.
            if (in.incoming) return in.contactHandle;
            return in.group ? uiText(t::callingMembers) + memberCountText(in.memberCount) : uiText(t::calling);
        case CallState::idle:
        case CallState::connecting:
            return uiText(t::connecting);
        case CallState::reconnecting:
            return uiText(t::reconnecting);
        case CallState::active:
            return in.elapsed;
        case CallState::secretary:
            return uiText(t::secretaryAnswering);
        case CallState::ended:
            return in.outcome;
    }
    return {};
}

QString callHeaderLabel(bool group, bool video, bool answering) {
    if (group) return uiText(video ? t::headerGroupVideo : t::headerGroup);
    if (video) return uiText(answering ? t::headerIncomingVideo : t::headerVideo);
    return uiText(answering ? t::headerIncoming : t::headerCall);
}

namespace {

// A room that cannot be joined on this machine at all (its library is missing).
bool isRoomUnavailable(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CallRoomError& e) {
        return e.code() == QLatin1String("unavailable") || e.code() == QLatin1String("room_unavailable");
    } catch (...) {
        return false;
    }
}

}  // namespace

QString startCallErrorText(std::exception_ptr failure) {
    // Must come first, or an unavailable room would end in one of the general texts below.
    if (isRoomUnavailable(failure)) return uiText(call_texts::roomUnavailable);
    try {
        std::rethrow_exception(failure);
    } catch (const CallsApiException& e) {
        const QString message = e.message();
        if (message == QLatin1String("only_admins")) return uiText(t::onlyAdmins);
        if (message == QLatin1String("call_full")) return uiText(t::callFull);
        if (message == QLatin1String("removed")) return uiText(t::removedStart);
        return uiText(t::serverRefused);
    } catch (...) {
        return uiText(t::couldNotCall);
    }
}

QString acceptCallErrorText(std::exception_ptr failure) {
    return uiText(isRoomUnavailable(failure) ? call_texts::roomUnavailable : t::couldNotConnect);
}

VideoGridLayout videoGridLayout(int count, qreal width, qreal height, qreal spacing) {
    if (count <= 0 || width <= 0 || height <= 0) return {};
    VideoGridLayout best;
    for (int columns = 1; columns <= count; ++columns) {
        // Division rounded up: 5 tiles in 2 columns need 3 rows.
        const int rows = (count + columns - 1) / columns;
        const qreal cellWidth = (width - (columns - 1) * spacing) / columns;
        const qreal cellHeight = (height - (rows - 1) * spacing) / rows;
        // With 4 tiles in 1000 x 600 and spacing 12, 2 columns give cells of 494 x 294 and tiles
        // of the same size; 1, 3 and 4 columns all give a smaller area, so 2 wins.
        const qreal tileWidth = std::min(cellWidth, cellHeight * 16 / 9);
        const qreal tileHeight = std::min(cellHeight, tileWidth);
        if (tileWidth < kVideoTileMinWidth || tileHeight <= 0) continue;
        // The strict comparison keeps the fewer columns when two areas are equal.
        if (tileWidth * tileHeight > best.tileWidth * best.tileHeight) best = {columns, tileWidth, tileHeight};
    }
    if (best.columns > 0) return best;
    // Too many for the area: as many columns of the narrowest tiles as the width takes, rows scroll.
    const qreal tileWidth = std::min(width, kVideoTileMinWidth);
    // Columns have one gap fewer than their number, hence the spacing added on both sides: width
    // 500 gives 512 / 172, so 2 columns, each stretched to 244.
    const int columns = std::clamp(int((width + spacing) / (tileWidth + spacing)), 1, count);
    const qreal stretched = (width - (columns - 1) * spacing) / columns;
    return {columns, stretched, stretched * 9 / 16};
}

}  // namespace orvel::calls
