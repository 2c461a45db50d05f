#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvel::design {

// The avatar's rounded box filled with a linear gradient from (-0.7, -1) to (0.7, 1) of the box
// (alignment coordinates), edge colours carried on beyond the ends.
class AvatarFill : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor first READ first WRITE setFirst NOTIFY changed)
    Q_PROPERTY(QColor second READ second WRITE setSecond NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
public:
    explicit AvatarFill(QQuickItem* parent = nullptr);
    QColor first() const { return first_; }
    void setFirst(const QColor& c);
    QColor second() const { return second_; }
    void setSecond(const QColor& c);
    double radius() const { return radius_; }
    void setRadius(double r);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QColor first_, second_;
    double radius_ = 0;
};

}  // namespace orvel::design
