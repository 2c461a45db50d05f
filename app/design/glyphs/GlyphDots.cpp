/*
 * Turns glyph names into flat x, y, r lists and paints them as filled circles. A lookup tries the
 * dot table first and then the path table, whose strings are parsed, measured and sampled at even
 * steps. Results are kept in a process-wide cache guarded by a mutex, so the conversion runs once
 * per known name. Painting scales the 24-unit grid to the width of the box.
 */
#include "design/glyphs/GlyphDots.h"

#include <QMutex>
#include <QPainter>
#include <cmath>
#include <map>

#include "design/DesignLog.h"
#include "design/glyphs/GlyphTables.h"
#include "design/glyphs/PathMeasure.h"
#include "design/glyphs/SvgPathParser.h"

namespace orvel::design {

namespace {

// `single` marks a path too short to sample, which later gets a fixed radius instead of the
// shrinking one.
struct SampledDot {
    QPointF at;
    bool single;
};

// Looks at the last character only, so a closed contour followed by an open one counts as open.
bool endsClosed(const QString& data) {
    const QString trimmed = data.trimmed();
    return trimmed.endsWith(u'z') || trimmed.endsWith(u'Z');
}

void samplePath(const QString& data, std::vector<SampledDot>& dots) {
    QString error;
    const auto parsed = parseSvgPath(data, &error);
    if (!parsed) {
        qCWarning(lcDesign).noquote() << "glyph path left out:" << error;
        return;
    }
    const PathMeasure measure(parsed->path);
    const double length = measure.totalLength();
    if (length < 0.5) {
        // PathMeasure drops contours of zero length, so a path that only moves has none left and
        // the parser's first move-to supplies the position.
        const QPointF at = measure.contourCount() > 0 ? measure.firstContourStart() : parsed->firstMove;
        dots.push_back({at, true});
        return;
    }
    const bool closed = endsClosed(data);
    // Rounding to a whole number of steps makes the samples meet both ends: length 24 gives 10
    // steps of 2.4 units. At least one step keeps the division below valid.
    const long n = std::max(1L, std::lround(length / 2.35));
    // On a closed path the last sample would fall on the start again, so 10 steps give 10 dots
    // there and up to 11 on an open path.
    const long last = closed ? n - 1 : n;
    for (long i = 0; i <= last; ++i) {
        const QPointF p = measure.pointAt(double(i) * length / double(n));
        bool crowded = false;
        for (const SampledDot& d : dots) {
            const double dx = d.at.x() - p.x();
            const double dy = d.at.y() - p.y();
            // 2.4025 is 1.55 squared, which saves a square root. The list also holds the dots of
            // the glyph's earlier paths, so crossing strokes do not pile up.
            if (dx * dx + dy * dy < 2.4025) {
                crowded = true;
                break;
            }
        }
        if (!crowded) dots.push_back({p, false});
    }
}

}  // namespace

std::vector<double> pathGlyphToDots(const QStringList& paths) {
    std::vector<SampledDot> dots;
    for (const QString& p : paths) samplePath(p, dots);
    const size_t count = dots.size();
    // Makes the last radius 1.42 - 0.5 = 0.92. With 11 dots the span is 10, and dot 5 gets 1.17.
    const double span = count > 2 ? double(count - 1) : 1.0;
    std::vector<double> flat;
    flat.reserve(count * 3);
    for (size_t j = 0; j < count; ++j) {
        double r;
        if (j == 0)
            r = 1.62;
        else if (dots[j].single)
            r = 1.35;
        else
            r = 1.42 - 0.5 * double(j) / span;
        flat.insert(flat.end(), {dots[j].at.x(), dots[j].at.y(), r});
    }
    return flat;
}

const std::vector<double>& glyphDots(const QString& name) {
    static QMutex mutex;
    static std::map<QString, std::vector<double>> cache;  // node-based: references stay valid
    // Held during the conversion too, so two threads asking for a new name do not both compute it.
    // The returned reference outlives the lock, which works because entries are never erased or
    // changed.
    QMutexLocker lock(&mutex);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::vector<double> dots;
    bool found = false;
    for (const DotGlyph& g : dotGlyphTable()) {
        if (name == QLatin1String(g.name)) {
            dots = g.dots;
            found = true;
            break;
        }
    }
    if (!found) {
        for (const PathGlyph& g : pathGlyphTable()) {
            if (name == QLatin1String(g.name)) {
                QStringList paths;
                for (const char* p : g.paths) paths << QString::fromLatin1(p);
                dots = pathGlyphToDots(paths);
                found = true;
                break;
            }
        }
    }
    // Unknown names are not kept, so stray names cannot grow the cache.
    static const std::vector<double> none;
    if (!found) return none;
    return cache.emplace(name, std::move(dots)).first->second;
}

QStringList glyphNames() {
    QStringList names;
    for (const DotGlyph& g : dotGlyphTable()) names << QString::fromLatin1(g.name);
    for (const PathGlyph& g : pathGlyphTable()) names << QString::fromLatin1(g.name);
    return names;
}

void paintGlyph(QPainter& painter, QSizeF box, const std::vector<double>& dots, const QColor& color) {
    if (dots.empty() || box.isEmpty()) return;
    // The width alone sets the scale; the height matters only for the empty test above.
    const double s = box.width() / 24.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The bound i + 2 skips an incomplete triple at the end instead of reading past it.
    for (size_t i = 0; i + 2 < dots.size(); i += 3) {
        const double r = dots[i + 2] * s;
        painter.drawEllipse(QPointF(dots[i] * s, dots[i + 1] * s), r, r);
    }
    painter.restore();
}

}  // namespace orvel::design
