#pragma once

#include <QObject>

namespace orvel::design {

// The application's own reduced-motion setting (the toolkit offers no query for the platform's).
// While it is set, the backdrop and the mascot stand still.
class MotionPolicy : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)

public:
    static MotionPolicy& instance();

    bool reduced() const { return reduced_; }
    void setReduced(bool reduced);

signals:
    void reducedChanged(bool reduced);

private:
    MotionPolicy() = default;
    bool reduced_ = false;
};

}  // namespace orvel::design
