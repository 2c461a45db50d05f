#pragma once

#include <QQuickItem>

class QPainter;

namespace orvel::design {

// An item drawn by `paint` into one image that the scene graph shows as it is. (A QQuickPaintedItem on
// the software renderer keeps two copies of its pixels: the one it paints and the one its texture
// was made from.) The image is painted anew whenever the scene graph asks for the item's node: after
// `update()` and when the size or the pixel ratio changes; a transparent image at the item's size in
// device pixels, antialiased when the item is.
class PaintedImageItem : public QQuickItem {
    Q_OBJECT

public:
    explicit PaintedImageItem(QQuickItem* parent = nullptr);

    virtual void paint(QPainter* painter) = 0;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
};

}  // namespace orvel::design
