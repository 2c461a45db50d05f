#pragma once

#include <QObject>

namespace orvel {

// A process-wide switch with change notification.
class FlagNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY changed)
public:
    explicit FlagNotifier(bool initial = false, QObject* parent = nullptr) : QObject(parent), value_(initial) {}
    bool value() const { return value_; }
    void setValue(bool value) {
        if (value == value_) return;
        value_ = value;
        emit changed();
    }

signals:
    void changed();

private:
    bool value_;
};

// Whether the assistant memory screen may open; false at start and never set in this edition.
FlagNotifier& memoryScreenEnabled();

}  // namespace orvel
