#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <deque>
#include <memory>

#include "core/async/Clock.h"

namespace orvel::design {

// The screen's snack-notice messenger: one notice at a time, each for its duration, the others queued
// behind it in order.
class SnackQueue : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString currentText READ currentText NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(int pending READ pending NOTIFY currentChanged)
public:
    static constexpr qint64 kDurationMs = 4000;

    explicit SnackQueue(TimerFactory* timers = nullptr, QObject* parent = nullptr);
    ~SnackQueue() override;

    // Queues a notice; answers its id.
    Q_INVOKABLE int show(const QString& text, qint64 durationMs = kDurationMs);
    // Hides the notice on screen early; the next one follows.
    Q_INVOKABLE void hideCurrent();

    QString currentText() const { return current_ ? current_->text : QString(); }
    bool showing() const { return current_ != nullptr; }
    int pending() const { return static_cast<int>(queue_.size()); }

signals:
    void currentChanged();

private:
    struct Snack {
        int id;
        QString text;
        qint64 durationMs;
    };
    void showNext();

    TimerFactory* timers_;
    std::deque<Snack> queue_;
    std::unique_ptr<Snack> current_;
    std::unique_ptr<TimerHandle> timer_;
    int nextId_ = 1;
};

}  // namespace orvel::design
