#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/Clock.h"
#include "data/realtime/Completer.h"

namespace orvel::calls {

struct SecretaryLine {
    bool fromReceptionist = false;
    QString text;
    friend bool operator==(const SecretaryLine&, const SecretaryLine&) = default;
};

// The lines of the last receptionist conversation, shared by the run and the caller's reply panel;
// in typed mode the panel answers the run's waits for a typed reply.
class SecretaryTranscript : public QObject {
    Q_OBJECT
public:
    explicit SecretaryTranscript(TimerFactory* timers = &systemTimers());

    const std::vector<SecretaryLine>& lines() const { return lines_; }
    bool typedMode() const { return typedMode_; }
    void setTypedMode(bool on);
    bool isWaitingForTypedReply() const { return pending_ && !pending_->isCompleted(); }

    // An empty text adds nothing.
    void addTranscriptLine(bool fromReceptionist, const QString& text);
    void resetTranscript();
    // The caller's typed reply, or empty text after limitMs or a cancel.
    QCoro::Task<QString> waitForTypedReply(qint64 limitMs);
    void submitTypedReply(const QString& text);
    void cancelTypedReply() { submitTypedReply(QString()); }

signals:
    void changed();

private:
    TimerFactory* timers_;
    std::vector<SecretaryLine> lines_;
    bool typedMode_ = false;
    std::optional<data::Completer<QString>> pending_;
};

}  // namespace orvel::calls
