#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/async/Clock.h"

namespace orvel::account {

// The code-entry line "No call? You can get a text in N s": 60 seconds, one tick a second, then the
// resend link. restart() begins again (a new challenge).
class SmsResendCountdown : public QObject {
    Q_OBJECT
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)
    Q_PROPERTY(bool canResend READ canResend NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString linkText READ linkText NOTIFY changed)
public:
    static constexpr int kSeconds = 60;

    explicit SmsResendCountdown(QObject* parent = nullptr) : QObject(parent) {}

    // The timers of later restarts.
    void setTimers(TimerFactory& timers) { timers_ = &timers; }

    int seconds() const { return seconds_; }
    bool canResend() const { return seconds_ == 0; }
    QString text() const;
    QString linkText() const;

    void restart();
    void stop();

signals:
    void changed();

private:
    void tick();

    TimerFactory* timers_ = &systemTimers();
    std::unique_ptr<TimerHandle> timer_;
    int seconds_ = kSeconds;
};

}  // namespace orvel::account
