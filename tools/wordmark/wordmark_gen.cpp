// Generates the 554 dots of the "Orvel" wordmark drawn under the splash swan.
//
// Each letter is a set of centre-line strokes in cap-height units (y down, cap top 0, baseline 1,
// x-height 0.72). Every stroke is drawn by three parallel rows of dots; the 554 dots are shared out
// among the rows in proportion to their lengths (largest remainder), spaced evenly along each row;
// where strokes meet, a dot too close to an earlier one is dropped and the share asked for grows
// until exactly 554 remain.
// The result is scaled so that x runs from -0.5 to 0.5 and the cap box is centred on y = 0.
//
// usage: wordmark_gen [output.cpp]   (stdout without an argument)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 554;
constexpr double kPi = 3.14159265358979323846;
constexpr double kStroke = 0.17;   // stroke width in cap-height units
constexpr double kRowGap = 0.062;  // distance between neighbouring rows
constexpr double kLetterGap = 0.44;
constexpr double kXHeightTop = 0.28;
constexpr double kMinGap = 0.6;  // closest two dots may be, in units of the mean spacing

struct Pt {
    double x;
    double y;
};

struct Stroke {
    std::vector<Pt> points;  // finely sampled centre line
    bool closed;
};

Stroke arc(double cx, double cy, double rx, double ry, double fromDeg, double toDeg, bool closed = false) {
    Stroke s{{}, closed};
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        if (closed && i == n) break;
        const double a = (fromDeg + (toDeg - fromDeg) * i / n) * kPi / 180;
        s.points.push_back({cx + std::cos(a) * rx, cy + std::sin(a) * ry});
    }
    return s;
}

Stroke segment(Pt a, Pt b) {
    Stroke s{{}, false};
    const int n = 200;
    for (int i = 0; i <= n; ++i) s.points.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
    return s;
}

// A polyline parallel to the stroke at `offset` along its normals.
std::vector<Pt> offsetRow(const Stroke& s, double offset) {
    const size_t n = s.points.size();
    std::vector<Pt> row;
    row.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const Pt& prev = s.closed ? s.points[(i + n - 1) % n] : s.points[i == 0 ? 0 : i - 1];
        const Pt& next = s.closed ? s.points[(i + 1) % n] : s.points[i + 1 == n ? i : i + 1];
        double tx = next.x - prev.x;
        double ty = next.y - prev.y;
        const double len = std::hypot(tx, ty);
        tx /= len;
        ty /= len;
        row.push_back({s.points[i].x - ty * offset, s.points[i].y + tx * offset});
    }
    return row;
}

double rowLength(const std::vector<Pt>& row, bool closed) {
    double total = 0;
    for (size_t i = 1; i < row.size(); ++i) total += std::hypot(row[i].x - row[i - 1].x, row[i].y - row[i - 1].y);
    if (closed) total += std::hypot(row.front().x - row.back().x, row.front().y - row.back().y);
    return total;
}

// `count` points evenly spaced by arc length; an open row keeps both ends.
std::vector<Pt> sampleRow(const std::vector<Pt>& row, bool closed, int count) {
    std::vector<Pt> path = row;
    if (closed) path.push_back(row.front());
    std::vector<double> at(path.size(), 0);
    for (size_t i = 1; i < path.size(); ++i)
        at[i] = at[i - 1] + std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    const double total = at.back();
    std::vector<Pt> out;
    for (int k = 0; k < count; ++k) {
        const double d = closed ? total * k / count : (count == 1 ? total / 2 : total * k / (count - 1));
        const size_t i = std::min<size_t>(std::upper_bound(at.begin(), at.end(), d) - at.begin(), path.size() - 1);
        const size_t j = i == 0 ? 0 : i - 1;
        const double span = at[i] - at[j];
        const double f = span > 0 ? (d - at[j]) / span : 0;
        out.push_back({path[j].x + (path[i].x - path[j].x) * f, path[j].y + (path[i].y - path[j].y) * f});
    }
    return out;
}

std::vector<Stroke> letters() {
    const double h = kStroke / 2;
    std::vector<Stroke> strokes;
    double x = 0;
    // O: an ellipse filling the cap box.
    const double oWidth = 1.2;
    strokes.push_back(arc(x + oWidth / 2, 0.5, oWidth / 2 - h, 0.5 - h, -90, 270, true));
    x += oWidth + kLetterGap;
    // r: stem and shoulder.
    const double rRadius = 0.3;
    strokes.push_back(segment({x + h, 1 - h / 2}, {x + h, kXHeightTop + h + rRadius}));
    strokes.push_back(arc(x + h + rRadius, kXHeightTop + h + rRadius, rRadius, rRadius, 180, 305));
    x += h + rRadius + rRadius * std::cos(55 * kPi / 180) + h + kLetterGap;
    // v: two diagonals meeting on the baseline.
    const double vWidth = 0.9;
    strokes.push_back(segment({x + h, kXHeightTop + h / 2}, {x + vWidth / 2, 1 - h}));
    strokes.push_back(segment({x + vWidth / 2, 1 - h}, {x + vWidth - h, kXHeightTop + h / 2}));
    x += vWidth + kLetterGap;
    // e: bar and open bowl.
    const double eWidth = 0.86;
    const double ecx = x + eWidth / 2;
    const double ecy = kXHeightTop + (1 - kXHeightTop) / 2;
    const double erx = eWidth / 2 - h;
    const double ery = (1 - kXHeightTop) / 2 - h;
    strokes.push_back(segment({ecx - erx, ecy}, {ecx + erx, ecy}));
    strokes.push_back(arc(ecx, ecy, erx, ery, 0, -320));
    x += eWidth + kLetterGap;
    // l: a tall stem.
    strokes.push_back(segment({x + h, h / 2}, {x + h, 1 - h / 2}));
    return strokes;
}

struct Row {
    std::vector<Pt> points;
    bool closed;
    double length;
    int count = 0;
    double remainder = 0;
};

// Shares `requested` dots out among the rows by length and drops every dot that lands too close to
// one placed before it (where strokes meet); answers the dots in cap-height units.
std::vector<Pt> placeDots(std::vector<Row> rows, int requested) {
    const double total =
        std::accumulate(rows.begin(), rows.end(), 0.0, [](double a, const Row& r) { return a + r.length; });
    int given = 0;
    for (Row& r : rows) {
        const double share = requested * r.length / total;
        r.count = static_cast<int>(std::floor(share));
        r.remainder = share - r.count;
        given += r.count;
    }
    std::vector<size_t> byRemainder(rows.size());
    std::iota(byRemainder.begin(), byRemainder.end(), 0);
    std::stable_sort(byRemainder.begin(), byRemainder.end(),
                     [&](size_t a, size_t b) { return rows[a].remainder > rows[b].remainder; });
    for (size_t i = 0; given < requested; ++i, ++given) rows[byRemainder[i % rows.size()]].count += 1;

    const double spacing = total / requested;
    std::vector<Pt> dots;
    for (const Row& r : rows) {
        for (const Pt& p : sampleRow(r.points, r.closed, r.count)) {
            const bool crowded = std::any_of(dots.begin(), dots.end(), [&](const Pt& q) {
                return std::hypot(p.x - q.x, p.y - q.y) < kMinGap * spacing;
            });
            if (!crowded) dots.push_back(p);
        }
    }
    return dots;
}

std::vector<Pt> wordmark() {
    std::vector<Row> rows;
    for (const Stroke& s : letters()) {
        for (int k = -1; k <= 1; ++k) {
            std::vector<Pt> r = offsetRow(s, k * kRowGap);
            const double len = rowLength(r, s.closed);
            rows.push_back({std::move(r), s.closed, len});
        }
    }
    // Ask for more dots until exactly kCount survive the crowding check.
    std::vector<Pt> dots;
    for (int requested = kCount;; ++requested) {
        dots = placeDots(rows, requested);
        if (static_cast<int>(dots.size()) == kCount) break;
        if (static_cast<int>(dots.size()) > kCount) {
            std::fprintf(stderr, "no dot count gives exactly %d dots\n", kCount);
            std::exit(1);
        }
    }
    double minX = dots[0].x;
    double maxX = dots[0].x;
    for (const Pt& p : dots) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    const double scale = 1 / (maxX - minX);
    for (Pt& p : dots) {
        p.x = (p.x - minX) * scale - 0.5;
        p.y = (p.y - 0.5) * scale;
    }
    return dots;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Pt> dots = wordmark();
    FILE* out = argc > 1 ? std::fopen(argv[1], "w") : stdout;
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out,
                 "// Generated by tools/wordmark/wordmark_gen; edit the generator, not this table.\n"
                 "#include \"shell/splash/WordmarkDots.h\"\n\n"
                 "namespace orvel::shell {\n\n"
                 "const std::array<WordmarkDot, kWordmarkDotCount> wordmarkDots{{\n");
    for (size_t i = 0; i < dots.size(); ++i) {
        std::fprintf(out, "%s{%.4f, %.4f},", i % 6 == 0 ? "    " : " ", dots[i].x, dots[i].y);
        if (i % 6 == 5 || i + 1 == dots.size()) std::fprintf(out, "\n");
    }
    std::fprintf(out, "}};\n\n}  // namespace orvel::shell\n");
    if (out != stdout) std::fclose(out);
    return 0;
}
