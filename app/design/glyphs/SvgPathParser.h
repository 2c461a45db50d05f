#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringView>
#include <optional>

namespace orvel::design {

struct ParsedSvgPath {
    QPainterPath path;  // arcs become cubic curves, quadratics stay exact
    QPointF firstMove;  // the first move-to point; (0, 0) when there is none
};

// Parses SVG path data: move, line, horizontal and vertical line, cubic and smooth cubic, quadratic and
// smooth quadratic, elliptical arc and close, absolute or relative, with implicit repeats and packed
// numbers ("4.78-4.77", ".5.5", "a1 1 0 01 2 2"). Empty data gives an empty path. On malformed data
// answers nothing and describes the fault (with its offset) in `error`.
std::optional<ParsedSvgPath> parseSvgPath(QStringView data, QString* error = nullptr);

}  // namespace orvel::design
