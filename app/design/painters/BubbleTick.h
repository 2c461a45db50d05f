#pragma once

#include <QObject>

namespace orvel::design {

// Delivery state of an own message bubble.
enum class BubbleTick { none = 0, pending = 1, sent = 2, delivered = 3, read = 4, failed = 5 };

// The states as QML sees them: BubbleTick.None … BubbleTick.Failed.
class BubbleTickEnum {
    Q_GADGET
public:
    enum Value { None = 0, Pending = 1, Sent = 2, Delivered = 3, Read = 4, Failed = 5 };
    Q_ENUM(Value)
};

}  // namespace orvel::design
