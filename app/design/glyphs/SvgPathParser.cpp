/*
 * Parses SVG path data into a QPainterPath, stopping with a message at the first error. A scanner
 * reads numbers and flags from the text, and the main loop takes one command letter and then as
 * many parameter groups as follow it. The current point, the subpath start and the last control
 * points carry over from group to group, since relative, closing and smooth commands depend on
 * them. Arcs are turned into cubic segments. On failure the part already built is thrown away.
 */
#include "design/glyphs/SvgPathParser.h"

#include <cmath>
#include <numbers>

namespace orvel::design {

namespace {

bool isWsp(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

class Scanner {
public:
    explicit Scanner(QStringView text) : s_(text) {}

    bool atEnd() const { return i_ >= s_.size(); }
    // Returns a null character at the end, which matches none of the tests, so the digit loops
    // stop there without a bounds check of their own.
    QChar peek() const { return atEnd() ? QChar() : s_[i_]; }
    qsizetype offset() const { return i_; }
    void advance() { ++i_; }

    void skipWsp() {
        while (!atEnd() && isWsp(s_[i_])) ++i_;
    }
    // Optional white space, an optional comma, optional white space.
    void skipCommaWsp() {
        skipWsp();
        if (peek() == u',') {
            ++i_;
            skipWsp();
        }
    }
    bool atNumber() const {
        const QChar c = peek();
        return isDigit(c) || c == u'.' || c == u'-' || c == u'+';
    }

    // Reads the longest number at the position, then an optional separator. Numbers may touch:
    // "10-5" gives 10 and -5, and "1.5.5" gives 1.5 and .5. On failure the position goes back to
    // the start of the number, so the caller's error message points at it.
    std::optional<double> number() {
        skipWsp();
        const qsizetype start = i_;
        if (peek() == u'-' || peek() == u'+') ++i_;
        bool digits = false;
        while (isDigit(peek())) ++i_, digits = true;
        if (peek() == u'.') {
            ++i_;
            while (isDigit(peek())) ++i_, digits = true;
        }
        // A lone sign or point is not a number, while "5." and ".5" both are.
        if (!digits) {
            i_ = start;
            return std::nullopt;
        }
        // The exponent is taken only when a digit follows, otherwise the letter stays unread for
        // the caller.
        if (peek() == u'e' || peek() == u'E') {
            qsizetype j = i_ + 1;
            if (j < s_.size() && (s_[j] == u'-' || s_[j] == u'+')) ++j;
            if (j < s_.size() && isDigit(s_[j])) {
                i_ = j;
                while (isDigit(peek())) ++i_;
            }
        }
        bool ok = false;
        const double v = s_.mid(start, i_ - start).toString().toDouble(&ok);
        // Rejects values too large for a double, such as 1e999, so no infinity gets into the path.
        if (!ok || !std::isfinite(v)) {
            i_ = start;
            return std::nullopt;
        }
        skipCommaWsp();
        return v;
    }

    // An arc flag: a single "0" or "1", which may be packed against what follows.
    std::optional<bool> flag() {
        // Takes one character only: in "0110" two calls read 0 and 1, and 10 is left for the next
        // number.
        skipWsp();
        const QChar c = peek();
        if (c != u'0' && c != u'1') return std::nullopt;
        ++i_;
        skipCommaWsp();
        return c == u'1';
    }

private:
    QStringView s_;
    qsizetype i_ = 0;
};

// Elliptical arc from `from` to `to` as cubic segments.
void arcTo(QPainterPath& path, QPointF from, double rx, double ry, double phiDegrees, bool largeArc, bool sweep,
           QPointF to) {
    if (from == to) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        path.lineTo(to);
        return;
    }
    const double phi = phiDegrees * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi);
    const double sinPhi = std::sin(phi);
    // Half the chord between the end points, next rotated into the ellipse's own axes, where the
    // midpoint of the chord is the origin.
    const double dx2 = (from.x() - to.x()) / 2;
    const double dy2 = (from.y() - to.y()) / 2;
    const double x1p = cosPhi * dx2 + sinPhi * dy2;
    const double y1p = -sinPhi * dx2 + cosPhi * dy2;
    // Above 1 the radii are too small to span the end points and are enlarged until they just do.
    // Going from (0,0) to (4,0) with radii of 1 gives lambda 4, so both radii become 2 and the
    // center is the midpoint.
    const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    const double num = rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    // Rounding can leave the numerator slightly below zero, above all after the radii were
    // enlarged; without the max the root would be NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses of these radii pass through both points, and the flags pick the center through
    // this sign.
    if (largeArc == sweep) coef = -coef;
    const double cxp = coef * rx * y1p / ry;
    const double cyp = -coef * ry * x1p / rx;
    const double cx = cosPhi * cxp - sinPhi * cyp + (from.x() + to.x()) / 2;
    const double cy = sinPhi * cxp + cosPhi * cyp + (from.y() + to.y()) / 2;

    // Signed angle from u to v, taken from their cross and dot products, between -pi and pi.
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // The angle above is the short way round, so a full turn is added or removed when its sign
    // disagrees with the sweep flag: -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;

    // Segments of at most 30 degrees keep the cubic within a millionth of the radius.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 6) - 1e-9)));
    const double step = delta / segments;
    // Handle length for a cubic approximating an arc of `step` on the unit circle. It has the sign
    // of the step, so the same formula serves both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    // Takes a point of the unit circle to the scaled, rotated and shifted ellipse.
    auto map = [&](double u, double v) {
        return QPointF(cx + rx * cosPhi * u - ry * sinPhi * v, cy + rx * sinPhi * u + ry * cosPhi * v);
    };
    for (int s = 0; s < segments; ++s) {
        const double t1 = theta1 + s * step;
        const double t2 = t1 + step;
        const double c1 = std::cos(t1), s1 = std::sin(t1), c2 = std::cos(t2), s2 = std::sin(t2);
        // The last segment ends exactly on `to`, so rounding leaves no gap before the next
        // command.
        const QPointF end = s == segments - 1 ? to : map(c2, s2);
        path.cubicTo(map(c1 - k * s1, s1 + k * c1), map(c2 + k * s2, s2 - k * c2), end);
    }
}

// Size of one parameter group. Zero would make the group loop read nothing, but the one command
// with that count, z, is handled before the loop.
int parameterCount(QChar command) {
    switch (command.toLower().unicode()) {
        case u'm':
        case u'l':
        case u't':
            return 2;
        case u'h':
        case u'v':
            return 1;
        case u'c':
            return 6;
        case u's':
        case u'q':
            return 4;
        case u'a':
            return 7;
        default:
            return 0;
    }
}

bool isCommand(QChar c) { return QStringView(u"MmLlHhVvCcSsQqTtAaZz").contains(c); }

}  // namespace

std::optional<ParsedSvgPath> parseSvgPath(QStringView data, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<ParsedSvgPath> {
        // Callers may pass null when they do not want the message.
        if (error) *error = why;
        return std::nullopt;
    };
    ParsedSvgPath out;
    Scanner in(data);
    QPointF cur(0, 0);
    QPointF start(0, 0);
    QPointF lastCubic;  // second control point of the previous cubic
    QPointF lastQuad;   // control point of the previous quadratic
    QChar previous;     // previous command, lower case
    bool haveMove = false;

    in.skipWsp();
    while (!in.atEnd()) {
        QChar command = in.peek();
        if (!isCommand(command))
            return fail(QStringLiteral("unexpected character '%1' at offset %2").arg(command).arg(in.offset()));
        in.advance();
        in.skipWsp();
        const QChar lower = command.toLower();
        if (!haveMove && lower != u'm')
            return fail(QStringLiteral("path data must begin with a move-to, found '%1' at offset %2")
                            .arg(command)
                            .arg(in.offset() - 1));
        // Drawing resumes from the subpath's start, even without a new move-to. Because z takes no
        // parameters, a number right after it is reported as an unexpected character.
        if (lower == u'z') {
            out.path.closeSubpath();
            cur = start;
            previous = lower;
            continue;
        }

        const bool relative = command.isLower();
        const int count = parameterCount(command);
        bool first = true;
        // A command letter holds for all groups that follow it: "L1 1 2 2" draws two lines.
        do {
            double v[7] = {};
            for (int k = 0; k < count; ++k) {
                std::optional<double> value;
                // The two arc flags need their own reader, since number() would take packed flags
                // such as "01" as one value.
                if (lower == u'a' && (k == 3 || k == 4)) {
                    const auto f = in.flag();
                    if (!f) return fail(QStringLiteral("expected an arc flag (0 or 1) at offset %1").arg(in.offset()));
                    value = *f ? 1.0 : 0.0;
                } else {
                    value = in.number();
                }
                if (!value)
                    return fail(
                        QStringLiteral("expected a number for '%1' at offset %2").arg(command).arg(in.offset()));
                v[k] = *value;
            }
            // Taken anew for each group, so a relative group starts where the one before it ended,
            // and all points within a group share the same origin.
            const QPointF base = relative ? cur : QPointF(0, 0);
            switch (lower.unicode()) {
                case u'm': {
                    const QPointF p = base + QPointF(v[0], v[1]);
                    if (first) {
                        out.path.moveTo(p);
                        start = p;
                        // Kept so that a path which draws nothing measurable still has a position
                        // to offer.
                        if (!haveMove) out.firstMove = p;
                        haveMove = true;
                    } else {
                        out.path.lineTo(p);  // further pairs of a move-to are line-tos
                    }
                    cur = p;
                    break;
                }
                case u'l':
                    cur = base + QPointF(v[0], v[1]);
                    out.path.lineTo(cur);
                    break;
                case u'h':
                    cur = QPointF(relative ? cur.x() + v[0] : v[0], cur.y());
                    out.path.lineTo(cur);
                    break;
                case u'v':
                    cur = QPointF(cur.x(), relative ? cur.y() + v[0] : v[0]);
                    out.path.lineTo(cur);
                    break;
                case u'c': {
                    const QPointF c1 = base + QPointF(v[0], v[1]);
                    const QPointF c2 = base + QPointF(v[2], v[3]);
                    cur = base + QPointF(v[4], v[5]);
                    out.path.cubicTo(c1, c2, cur);
                    lastCubic = c2;
                    break;
                }
                case u's': {
                    // Mirrors the previous control point about the current point: current (10,5)
                    // and control (8,3) give (12,7). After any other command lastCubic is out of
                    // date, so the current point serves instead.
                    const QPointF c1 = (previous == u'c' || previous == u's') ? 2 * cur - lastCubic : cur;
                    const QPointF c2 = base + QPointF(v[0], v[1]);
                    cur = base + QPointF(v[2], v[3]);
                    out.path.cubicTo(c1, c2, cur);
                    lastCubic = c2;
                    break;
                }
                case u'q': {
                    const QPointF c = base + QPointF(v[0], v[1]);
                    cur = base + QPointF(v[2], v[3]);
                    out.path.quadTo(c, cur);
                    lastQuad = c;
                    break;
                }
                case u't': {
                    // The mirrored point is stored in turn, so a run of t commands keeps
                    // alternating smoothly.
                    const QPointF c = (previous == u'q' || previous == u't') ? 2 * cur - lastQuad : cur;
                    cur = base + QPointF(v[0], v[1]);
                    out.path.quadTo(c, cur);
                    lastQuad = c;
                    break;
                }
                case u'a': {
                    const QPointF to = base + QPointF(v[5], v[6]);
                    // cur is still the arc's start here and may move to the end only after this
                    // call.
                    arcTo(out.path, cur, v[0], v[1], v[2], v[3] != 0, v[4] != 0, to);
                    cur = to;
                    break;
                }
                default:
                    break;
            }
            // Updated per group rather than per command, so the second group of an s or t mirrors
            // the control point of the first.
            previous = lower == u'm' && !first ? QChar(u'l') : lower;
            first = false;
        } while (in.atNumber());
    }
    // Blank data also arrives here and counts as success, with an empty path.
    return out;
}

}  // namespace orvel::design
