#pragma once

#include <QJSValue>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::design {

// The tap core of every kit button. It is enabled exactly when it has an action (and is not busy):
// a tap, Enter or Space runs the action. Hover, press and keyboard focus (reached with the keyboard)
// make up the highlight, reported after every change of any of them.
// A press that moves more than `kTapSlop` from where it went down is no tap any more.
class Pressable : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY actionChanged)
    Q_PROPERTY(bool interactive READ interactive NOTIFY actionChanged)
    Q_PROPERTY(bool hovered READ hovered NOTIFY flagsChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY flagsChanged)
    Q_PROPERTY(bool focused READ focused NOTIFY flagsChanged)
    Q_PROPERTY(bool highlight READ highlight NOTIFY flagsChanged)
public:
    static constexpr double kTapSlop = 18.0;

    explicit Pressable(QQuickItem* parent = nullptr);

    QJSValue action() const { return action_; }
    void setAction(const QJSValue& action);
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    bool interactive() const { return action_.isCallable() && !busy_; }
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    bool focused() const { return focused_; }
    bool highlight() const { return hovered_ || pressed_ || focused_; }

    // Runs the action as a tap would; answers whether it ran.
    Q_INVOKABLE bool activate();

signals:
    void actionChanged();
    void flagsChanged();
    // After every change of hovered, pressed or focused, with the combined highlight.
    void highlightChanged(bool highlight);
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setFlags(bool hovered, bool pressed, bool focused);
    void updateInteractive();

    QJSValue action_;
    bool busy_ = false;
    bool hovered_ = false, pressed_ = false, focused_ = false;
    QPointF pressAt_;
};

}  // namespace orvel::design
