#pragma once

#include <QPainterPath>
#include <QPointF>
#include <vector>

namespace orvel::design {

// Lengths of a path's contours and points at a distance along them. Curves are measured on a fine
// polyline; contours of zero length are left out, as are moves that draw nothing.
class PathMeasure {
public:
    explicit PathMeasure(const QPainterPath& path);

    int contourCount() const { return static_cast<int>(contours_.size()); }
    double contourLength(int index) const;
    double totalLength() const { return total_; }
    // Start of the first contour; only meaningful when there is one.
    QPointF firstContourStart() const;
    // The point at `distance` along the contours taken one after another; beyond the end, the end of
    // the last contour.
    QPointF pointAt(double distance) const;

private:
    struct Contour {
        std::vector<QPointF> points;
        std::vector<double> lengths;  // cumulative, lengths[0] == 0
    };
    static QPointF pointOn(const Contour& c, double distance);

    std::vector<Contour> contours_;
    double total_ = 0;
};

}  // namespace orvel::design
