#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace orvel::account {

// The verified rosette of an identity, drawn at the item's side.
class VerifiedBadgeItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)
public:
    explicit VerifiedBadgeItem(QQuickItem* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    void paint(QPainter* painter) override;

signals:
    void colourChanged();

private:
    QColor colour_;
};

}  // namespace orvel::account
