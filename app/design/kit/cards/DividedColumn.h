#pragma once

#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvel::design {

// The column of a grouped card, laid out at once on every change: visible children stacked top to bottom, each centred
// horizontally, with a divider of `dividerHeight` before every child except the first. `dividerPositions` holds the top
// of each divider for the view to draw.
class DividedColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double dividerHeight READ dividerHeight WRITE setDividerHeight NOTIFY layoutChanged)
    Q_PROPERTY(QVariantList dividerPositions READ dividerPositions NOTIFY layoutChanged)
public:
    explicit DividedColumn(QQuickItem* parent = nullptr);
    // Children that go away with the column (a Repeater's delegates) must not lay out a column half destroyed.
    ~DividedColumn() override;

    double dividerHeight() const { return dividerHeight_; }
    void setDividerHeight(double height);
    QVariantList dividerPositions() const;

signals:
    void layoutChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void watch(QQuickItem* child);
    void relayout();

    double dividerHeight_ = 1.0;
    QList<double> dividers_;
};

}  // namespace orvel::design
