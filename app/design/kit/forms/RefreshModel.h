#pragma once

#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QObject>
#include <functional>

namespace orvel::design {

// Pull to refresh. A pull counts only when it started at the top of the list; released at least
// `kTriggerDistance` past the edge, it plays the medium haptic and runs the refresh, and the indicator
// stays until the refresh has finished. A failing refresh ends the indicator and reports `failed`.
class RefreshModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(double pull READ pull NOTIFY pullChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY pullChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
public:
    static constexpr double kDisplacement = 48.0;
    static constexpr double kTriggerDistance = 80.0;

    using Handler = std::function<QCoro::Task<>()>;

    explicit RefreshModel(QObject* parent = nullptr) : QObject(parent) {}

    void setHandler(Handler handler) { handler_ = std::move(handler); }

    double pull() const { return pull_; }
    bool armed() const { return pull_ >= kTriggerDistance; }
    bool refreshing() const { return refreshing_; }

    Q_INVOKABLE void pressed(bool atEdge);
    Q_INVOKABLE void pulled(double distance);
    Q_INVOKABLE void released();
    // Runs the refresh now (also used by the view when a pull was released armed).
    void trigger();

signals:
    void pullChanged();
    void refreshingChanged();
    void failed();
    // Asks a view-side handler to refresh when no C++ handler is set; the view calls `finish`.
    void refreshRequested();

public slots:
    void finish(bool ok);

private:
    QCoro::Task<> run();
    void setPull(double value);

    Handler handler_;
    double pull_ = 0;
    bool fromEdge_ = false;
    bool refreshing_ = false;
    quint64 generation_ = 0;
};

}  // namespace orvel::design
