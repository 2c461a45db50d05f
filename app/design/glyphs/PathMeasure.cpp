/*
 * Flattens a painter path into polylines with running lengths, then answers distance queries on
 * them. The constructor does all the measuring, and afterwards the object is only read. A query
 * walks the contours to find the one holding the distance, then searches its cumulative lengths
 * and interpolates within one segment.
 */
#include "design/glyphs/PathMeasure.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace orvel::design {

namespace {

QPointF cubicAt(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t) {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

PathMeasure::PathMeasure(const QPainterPath& path) {
    Contour current;
    auto finish = [&]() {
        // A kept contour has at least two points and a positive length, which the unguarded back()
        // and front() calls in the queries rely on.
        if (current.points.size() >= 2 && current.lengths.back() > 0) {
            total_ += current.lengths.back();
            contours_.push_back(std::move(current));
        }
        // Also gives the moved-from contour a defined empty state before it is filled again.
        current = Contour();
    };
    // Needs a current point. QPainterPath begins its elements with a move-to, which provides the
    // first one.
    auto add = [&](QPointF p) {
        const double d = QLineF(current.points.back(), p).length();
        current.points.push_back(p);
        current.lengths.push_back(current.lengths.back() + d);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                finish();
                current.points.push_back(e);
                current.lengths.push_back(0);
                break;
            case QPainterPath::LineToElement:
                add(e);
                break;
            case QPainterPath::CurveToElement: {
                const QPointF p0 = current.points.back();
                const QPointF p1 = e;
                const QPointF p2 = path.elementAt(i + 1);
                const QPointF p3 = path.elementAt(i + 2);
                const double hull = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
                // The control polygon is never shorter than the curve, so 16 steps per unit of it
                // keep the pieces fine: a hull of 2 units gives 32 steps. The limits keep tiny
                // curves round and huge ones affordable.
                const int steps = std::clamp(static_cast<int>(std::ceil(hull * 16)), 8, 4096);
                for (int s = 1; s <= steps; ++s) add(cubicAt(p0, p1, p2, p3, double(s) / steps));
                // A cubic takes three elements, and the two data elements were read above.
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
    finish();
}

// at() throws for an index outside the contours.
double PathMeasure::contourLength(int index) const { return contours_.at(index).lengths.back(); }

QPointF PathMeasure::firstContourStart() const {
    return contours_.empty() ? QPointF() : contours_.front().points.front();
}

QPointF PathMeasure::pointOn(const Contour& c, double distance) {
    if (distance <= 0) return c.points.front();
    if (distance >= c.lengths.back()) return c.points.back();
    // The two checks above keep the result inside the list and past its first entry. With lengths
    // 0, 3, 7 and distance 5, i is 2 and t is 0.5. Looking for a strictly greater length also
    // steps over repeated points.
    const auto it = std::upper_bound(c.lengths.begin(), c.lengths.end(), distance);
    const size_t i = static_cast<size_t>(it - c.lengths.begin());  // lengths[i - 1] <= distance < lengths[i]
    const double seg = c.lengths[i] - c.lengths[i - 1];
    const double t = seg > 0 ? (distance - c.lengths[i - 1]) / seg : 0;
    return c.points[i - 1] + (c.points[i] - c.points[i - 1]) * t;
}

QPointF PathMeasure::pointAt(double distance) const {
    if (contours_.empty()) return QPointF();
    for (const Contour& c : contours_) {
        // A distance exactly at a joint yields the end of the earlier contour, not the start of
        // the next.
        if (distance <= c.lengths.back()) return pointOn(c, distance);
        distance -= c.lengths.back();
    }
    return contours_.back().points.back();
}

}  // namespace orvel::design
