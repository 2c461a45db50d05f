#pragma once

#include "design/kit/rows/RowPainters.h"

namespace orvel::design {

// The busy button's indeterminate ring: a three-quarter arc inscribed in the box; the view spins it.
class BusyRing : public ColourPainter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
public:
    using ColourPainter::ColourPainter;
    double strokeWidth() const { return stroke_; }
    void setStrokeWidth(double width);
    void paint(QPainter* painter) override;

signals:
    void strokeWidthChanged();

private:
    double stroke_ = 2.0;
};

}  // namespace orvel::design
