#pragma once

#include <QString>
#include <optional>

#include "core/text/AppStrings.h"
#include "data/store/ChatEnums.h"
#include "design/painters/BubbleTick.h"

namespace orvel::chats {

using design::BubbleTick;

// The fixed geometry of a message bubble.
namespace bubble {
inline constexpr double kPaddingLeft = 13;
inline constexpr double kPaddingTop = 7;
inline constexpr double kPaddingRight = 12;
inline constexpr double kPaddingBottom = 7;
inline constexpr double kRadius = 18;
inline constexpr double kTailCornerRadius = 5;
inline constexpr double kAvatarSlot = 32;
inline constexpr double kAvatarGap = 12;
inline constexpr double kMaxWidthShare = 0.8;
inline constexpr double kTickAllowance = 19;  // the 3 px gap and the 16 px mark
inline constexpr double kMetaAllowance = 10;
inline constexpr double kTailOverhang = 8;
}  // namespace bubble

// An own message's tick follows its status; incoming messages have none.
BubbleTick bubbleTickFor(data::MessageStatus status, bool own);
BubbleTick bubbleTickFromIndex(int index);  // out-of-range indices read as none

// The status word of the bubble's accessibility label ("" for none).
QString bubbleTickWord(BubbleTick tick, const AppStrings& strings = AppStrings::current());

// The room the last text line keeps free for the meta row: the time label's laid-out width, plus the
// mark's allowance when there is a tick, plus the fixed margin.
double bubbleMetaWidth(double timeLabelWidth, BubbleTick tick);

// The widest a bubble may be in a row of the given width.
double bubbleMaxWidth(double available, bool own, bool withAuthorAvatar);

// "who, time[, status word]": "Вы" for own messages, else the author name, else "Собеседник".
QString bubbleAccessibleLabel(bool own, const std::optional<QString>& authorName, const QString& timeLabel,
                              BubbleTick tick, const AppStrings& strings = AppStrings::current());

}  // namespace orvel::chats
