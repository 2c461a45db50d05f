#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

namespace orvel::design {

// Converts path strings into the flat x, y, r dot list of one glyph: each path is sampled at even
// steps of about 2.35 units, dots closer than 1.55 units to one already placed are dropped, a path
// shorter than 0.5 units is one single dot, and radii shrink slightly along the drawing order.
// A path that does not parse is left out (and logged).
std::vector<double> pathGlyphToDots(const QStringList& paths);

// The dot list of a glyph by name, computed once per process: the dot table, else the path table
// converted to dots, else empty (a name in neither table draws nothing).
const std::vector<double>& glyphDots(const QString& name);

// Every glyph name of the two tables, dot table first.
QStringList glyphNames();

// Paints dots given on the 24-unit grid into a box of the given width, one filled circle per dot.
void paintGlyph(QPainter& painter, QSizeF box, const std::vector<double>& dots, const QColor& color);

}  // namespace orvel::design
