#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "calls/controller/CallStates.h"

namespace orvel::calls {

// What the status line is drawn from.
struct CallStatusInput {
    bool live = false;
    std::optional<CallState> state;  // live only
    bool demoJoined = false;
    bool group = false;
    bool incoming = false;
    int memberCount = 0;
    QString contactHandle;
    QString elapsed;
    QString outcome;
};

// The line under the title: progress, elapsed time or the outcome.
QString callStatusLine(const CallStatusInput& in);
// The end reason as the caller or the callee reads it.
QString callOutcomeText(std::optional<CallEndReason> reason, bool outgoing);
// "группа" without members, else "3 участника".
QString memberCountText(int count);
// Minutes (at least two digits, never wrapped into hours) and seconds: "75:03".
QString elapsedText(qint64 ms);
QString callHeaderLabel(bool group, bool video, bool answering);
// The text a failed start leaves on the screen.
QString startCallErrorText(std::exception_ptr failure);
// The text a failed answer leaves on the screen.
QString acceptCallErrorText(std::exception_ptr failure);

// How the video tiles of a group call share their area.
struct VideoGridLayout {
    int columns = 0;
    qreal tileWidth = 0;
    qreal tileHeight = 0;
    friend bool operator==(const VideoGridLayout&, const VideoGridLayout&) = default;
};
inline constexpr qreal kVideoTileMinWidth = 160;
// The number of columns that gives the largest tiles (no wider than 16:9, no taller than square)
// for `count` tiles in `width` x `height`. Tiles never get narrower than kVideoTileMinWidth (nor
// the area's width): rows that do not fit then run below the area, to be scrolled.
VideoGridLayout videoGridLayout(int count, qreal width, qreal height, qreal spacing);

}  // namespace orvel::calls
