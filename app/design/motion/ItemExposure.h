#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace orvel::design {

// Whether an item can be seen: visible, in a window that is shown, not minimised and exposed (not
// fully covered). A moving figure runs its clock only while this holds, so a hidden or covered
// window neither ticks nor draws. Its owner keeps it and drops it before what its signal reaches.
class ItemExposure : public QObject {
    Q_OBJECT

public:
    explicit ItemExposure(QQuickItem* item);
    ~ItemExposure() override;

    bool shown() const { return shown_; }

signals:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QQuickWindow* window);
    void refresh();

    QQuickItem* item_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection visibility_;
    bool shown_ = false;
};

}  // namespace orvel::design
