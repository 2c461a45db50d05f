#!/usr/bin/env python3
"""Generates the swan dot figure and the kit's dot-table glyphs.

The swan is a cloud of 554 round dots in art units (box x 222.2..855.0, y 329.3..952.4):
body, raised wing, arched neck, head and beak, and three ripple lines under it. Dots are
placed greedily, largest first, on candidates that cover each shape; a few rows are fixed
and kept exactly. The order column reveals the large dots first; the wing column marks the
wing group and the weight grows from the wing root (pivot 605, 675) towards the tip.

The dot glyphs are the 24-unit icons "chats", "settings", "profile", "cake", "alarm" and
"swan" (the last one a reduction of the swan figure).

usage: generate_swan_dots.py [--out-dir DIR] [--preview swan.png]
Writes DIR/swan/SwanDotsTable.cpp and DIR/glyphs/GlyphDotTable.cpp (DIR defaults to app/design).
"""
import argparse
import math
import os
import random
import struct
import zlib

COUNT = 554
PIVOT = (605.0, 675.0)
BOX = (222.2, 329.3, 855.0, 952.4)  # left, top, right, bottom

# Rows kept exactly: x, y, r, order, wing, weight.
FIXED = [
    (622.2, 670.7, 9.73, 0.266, 0, 0.0),
    (577.6, 665.8, 9.44, 0.282, 1, 0.0),
    (544.2, 632.4, 8.96, 0.29, 1, 0.071),
    (469.5, 533.0, 7.31, 0.35, 1, 0.349),
    (421.5, 499.6, 7.03, 0.383, 1, 0.498),
    (805.9, 478.7, 8.76, 0.137, 0, 0.0),
]

# Dots that pin the figure's box.
EXTREMES = [
    (222.2, 602.0, 2.2),   # tail tip
    (855.0, 521.0, 1.9),   # beak tip
    (300.0, 329.3, 2.3),   # wing tip
    (560.0, 952.4, 1.6),   # lowest ripple
]


# ---------------------------------------------------------------- geometry helpers

def catmull_rom(points, closed, steps=24):
    """Smooth curve through `points`."""
    out = []
    n = len(points)
    last = n if closed else n - 1
    for i in range(last):
        p0 = points[(i - 1) % n] if closed or i > 0 else points[0]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if closed or i + 2 < n else points[-1]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            x = 0.5 * ((2 * p1[0]) + (-p0[0] + p2[0]) * t + (2 * p0[0] - 5 * p1[0] + 4 * p2[0] - p3[0]) * t2
                       + (-p0[0] + 3 * p1[0] - 3 * p2[0] + p3[0]) * t3)
            y = 0.5 * ((2 * p1[1]) + (-p0[1] + p2[1]) * t + (2 * p0[1] - 5 * p1[1] + 4 * p2[1] - p3[1]) * t2
                       + (-p0[1] + 3 * p1[1] - 3 * p2[1] + p3[1]) * t3)
            out.append((x, y))
    if not closed:
        out.append(points[-1])
    return out


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def edge_distance(poly, x, y):
    best = 1e9
    for i in range(len(poly)):
        ax, ay = poly[i]
        bx, by = poly[(i + 1) % len(poly)]
        dx, dy = bx - ax, by - ay
        length2 = dx * dx + dy * dy or 1e-9
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx, ay + t * dy
        best = min(best, math.hypot(x - px, y - py))
    return best


def resample(curve, spacing):
    out = [curve[0]]
    carry = 0.0
    for (ax, ay), (bx, by) in zip(curve, curve[1:]):
        seg = math.hypot(bx - ax, by - ay)
        d = spacing - carry
        while d <= seg:
            t = d / seg
            out.append((ax + (bx - ax) * t, ay + (by - ay) * t))
            d += spacing
        carry = seg - (d - spacing)
    return out


def smoothstep(a, b, v):
    t = max(0.0, min(1.0, (v - a) / (b - a)))
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- the figure's parts

BODY = catmull_rom([
    (228, 604), (300, 640), (390, 664), (480, 674), (560, 668), (622, 662), (690, 656), (744, 650),
    (790, 684), (810, 738), (800, 794), (756, 842), (676, 868), (574, 872), (470, 858), (382, 826),
    (316, 776), (270, 712), (240, 652),
], closed=True)

# The raised wing: root on the back, primaries sweeping up to the top-left corner of the box.
WING = catmull_rom([
    (600, 676), (612, 616), (596, 548), (558, 474), (500, 410), (432, 364), (360, 338), (300, 331),
    (318, 350), (340, 376), (360, 408), (384, 446), (418, 496), (458, 548), (504, 604), (552, 652),
], closed=True)

NECK_SPINE = catmull_rom([
    (744, 700), (784, 648), (796, 596), (782, 548), (776, 510), (788, 486), (806, 478),
], closed=False, steps=40)

HEAD = catmull_rom([(776, 476), (786, 452), (812, 446), (834, 462), (836, 490), (816, 506), (788, 500)],
                   closed=True)
BEAK = [(828, 476), (857, 522), (814, 504)]

RIPPLES = [
    (catmull_rom([(352, 902), (480, 896), (620, 894), (760, 898), (830, 904)], closed=False), 6.8),
    (catmull_rom([(329.8, 932.1), (440, 927), (560, 926), (690, 930)], closed=False), 7.6),
    (catmull_rom([(472, 952.4), (560, 950), (640, 952)], closed=False), 8.4),
]
def neck_width(t):
    """Half width of the neck along its spine, t from base (0) to head (1)."""
    return 30 * (1 - t) ** 1.3 + 15 + 4 * smoothstep(0.85, 1.0, t)


def distance_from_pivot(x, y):
    return math.hypot(x - PIVOT[0], y - PIVOT[1])


def wing_weight(x, y):
    return round(max(0.0, min(0.52, 0.00237 * (distance_from_pivot(x, y) - 44))), 3)


# ---------------------------------------------------------------- candidates

def candidates(rng):
    out = []  # (x, y, r, wing)

    def jitter(v, amount=1.4):
        return v + rng.uniform(-amount, amount)

    # The jittered grid points that fall inside `shape`, with their edge and pivot distances.
    def grid_inside(shape, xs, ys):
        for gx in xs:
            for gy in ys:
                x, y = jitter(gx), jitter(gy)
                if inside(shape, x, y):
                    yield x, y, edge_distance(shape, x, y), distance_from_pivot(x, y)

    # Body: big dots near the wing root, smaller towards the rim, tail and belly.
    for x, y, e, d in grid_inside(BODY, range(224, 812, 4), range(600, 876, 4)):
        r = (9.6 - 0.0155 * d) * (0.42 + 0.58 * smoothstep(2, 46, e))
        out.append((x, y, max(1.3, r), 0))
    for x, y in resample(BODY, 9.5):
        d = distance_from_pivot(x, y)
        out.append((x, y, max(1.4, 3.4 - 0.004 * d), 0))

    # Wing: large feathers that shrink slowly towards the tip, a fine trailing rim.
    for x, y, e, d in grid_inside(WING, range(296, 620, 4), range(328, 684, 4)):
        r = (9.4 - 0.0115 * d) * (0.45 + 0.55 * smoothstep(1, 26, e))
        out.append((x, y, max(1.3, r), 1))
    for x, y in resample(WING, 8.0):
        out.append((x, y, 2.1, 1))

    # Neck: a band along the spine, thick at the base.
    spine = resample(NECK_SPINE, 2.0)
    total = len(spine) - 1
    for i, (x, y) in enumerate(spine):
        if i == 0 or i == total:
            continue
        t = i / total
        px, py = spine[i - 1]
        qx, qy = spine[i + 1]
        nx, ny = -(qy - py), qx - px
        norm = math.hypot(nx, ny) or 1
        nx, ny = nx / norm, ny / norm
        w = neck_width(t)
        for s in (-1.0, -0.5, 0.0, 0.5, 1.0):
            cx, cy = x + nx * w * s * 0.82, y + ny * w * s * 0.82
            edge = 1 - abs(s)
            r = (2.2 + 0.17 * w) * (0.5 + 0.5 * edge)
            out.append((jitter(cx, 0.8), jitter(cy, 0.8), r, 0))

    # Head and beak.
    for gx in range(780, 836, 3):
        for gy in range(448, 508, 3):
            x, y = jitter(gx, 0.8), jitter(gy, 0.8)
            if inside(HEAD, x, y):
                e = edge_distance(HEAD, x, y)
                out.append((x, y, 2.4 + 2.2 * smoothstep(0, 14, e), 0))
            elif inside(BEAK, x, y) or inside(BEAK, x - 1, y):
                out.append((x, y, 2.3, 0))
    for i in range(7):
        t = i / 6
        out.append((828 + 27 * t, 488 + 33 * t, 3.6 - 1.7 * t, 0))

    # Ripples: fine dots, tapering at both ends.
    for curve, spacing in RIPPLES:
        points = resample(curve, spacing)
        for i, (x, y) in enumerate(points):
            t = i / max(1, len(points) - 1)
            out.append((x, y, 1.2 + 1.4 * math.sin(math.pi * t), 0))
    return out


def place(cands, spread, gap):
    chosen = [(x, y, r, wing) for x, y, r, _, wing, _ in FIXED]
    chosen += [(x, y, r, 0) for x, y, r in EXTREMES]
    cell = 24.0
    grid = {}

    def key(x, y):
        return int(x // cell), int(y // cell)

    for i, (x, y, r, _) in enumerate(chosen):
        grid.setdefault(key(x, y), []).append(i)
    for x, y, r, wing in sorted(cands, key=lambda c: -c[2]):
        kx, ky = key(x, y)
        ok = True
        for ix in range(kx - 1, kx + 2):
            for iy in range(ky - 1, ky + 2):
                for j in grid.get((ix, iy), ()):
                    ox, oy, orad, _ = chosen[j]
                    if math.hypot(x - ox, y - oy) < spread * (r + orad) + gap:
                        ok = False
                        break
                if not ok:
                    break
            if not ok:
                break
        if ok:
            grid.setdefault((kx, ky), []).append(len(chosen))
            chosen.append((x, y, r, wing))
    return chosen


def build_swan():
    rng = random.Random(20240611)
    cands = candidates(rng)
    lo, hi = 0.8, 2.2
    chosen = []
    for _ in range(40):
        mid = (lo + hi) / 2
        chosen = place(cands, mid, 2.6)
        if len(chosen) > COUNT:
            lo = mid
        else:
            hi = mid
    chosen = place(cands, lo, 2.6)
    fixed_count = len(FIXED) + len(EXTREMES)
    # Drop the smallest free dots until the count is exact.
    free = sorted(chosen[fixed_count:], key=lambda c: -c[2])[:COUNT - fixed_count]
    assert len(free) + fixed_count == COUNT, len(free)

    rows = [tuple(r) for r in FIXED]
    rmax = 9.73
    # The free dots scale so the third row of the table is 9.05, below the fixed 9.73 and 9.44.
    free_max = max(r for _, _, r, _ in free)
    free = [(x, y, r * 9.05 / free_max, wing) for x, y, r, wing in free]
    order_rng = random.Random(7)
    for x, y, r, wing in [(x, y, r, 0) for x, y, r in EXTREMES] + free:
        x = min(max(x, BOX[0]), BOX[2])
        y = min(max(y, BOX[1]), BOX[3])
        rn = max(0.0, min(1.0, (r - 1.2) / (rmax - 1.2)))
        order = 0.13 + 0.31 * order_rng.random() * (0.6 + 0.4 * (1 - rn)) + 0.5 * (1 - rn) ** 1.5
        rows.append((round(x, 1), round(y, 1), round(r, 2), round(min(order, 0.95), 3), wing,
                     wing_weight(x, y) if wing else 0.0))
    first = rows[0]
    rest = sorted(rows[1:], key=lambda row: -row[2])
    rows = [first] + rest
    check_swan(rows)
    return rows


def check_swan(rows):
    assert len(rows) == COUNT
    xs = [r[0] for r in rows]
    ys = [r[1] for r in rows]
    assert min(xs) == BOX[0] and max(xs) == BOX[2], (min(xs), max(xs))
    assert min(ys) == BOX[1] and max(ys) == BOX[3], (min(ys), max(ys))
    assert rows[0] == FIXED[0]
    for fixed in FIXED:
        assert fixed in rows, fixed
    assert all(rows[i][2] >= rows[i + 1][2] for i in range(1, COUNT - 1))
    assert min(r[2] for r in rows) < 2.6
    assert all(r[5] == 0 for r in rows if r[4] == 0)


# ---------------------------------------------------------------- dot glyphs

def circle_fit(a, b, c):
    ax, ay = a
    bx, by = b
    cx, cy = c
    d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by))
    ux = ((ax * ax + ay * ay) * (by - cy) + (bx * bx + by * by) * (cy - ay) + (cx * cx + cy * cy) * (ay - by)) / d
    uy = ((ax * ax + ay * ay) * (cx - bx) + (bx * bx + by * by) * (ax - cx) + (cx * cx + cy * cy) * (bx - ax)) / d
    return ux, uy, math.hypot(ax - ux, ay - uy)


def glyph_chats():
    # The tail, then the bubble traced from both tail corners towards the far top-right point.
    a, b, end = (8.3, 17.6), (5.6, 14.9), (16.3, 5.2)
    ux, uy, rad = circle_fit(a, b, end)
    angle_a = math.atan2(a[1] - uy, a[0] - ux)
    angle_b = math.atan2(b[1] - uy, b[0] - ux)
    angle_end = math.atan2(end[1] - uy, end[0] - ux)

    def sweep(start, stop, positive):
        delta = (stop - start) % (2 * math.pi)
        return delta if positive else delta - 2 * math.pi

    # From a the outline runs counter-clockwise on screen past the bottom and right side;
    # from b it runs clockwise over the left side and the top.
    span_a = sweep(angle_a, angle_end, False)
    span_b = sweep(angle_b, angle_end, True)
    if abs(span_a) > math.pi * 1.5:
        span_a = sweep(angle_a, angle_end, True)
        span_b = sweep(angle_b, angle_end, False)
    dots = [(5.0, 19.6, 1.55), (a[0], a[1], 1.41), (b[0], b[1], 1.38)]
    steps = 8
    for k in range(1, steps + 1):
        for start, span in ((angle_a, span_a), (angle_b, span_b)):
            t = k / (steps + 0.5) if start == angle_a else k / steps
            ang = start + span * t
            dots.append((ux + rad * math.cos(ang), uy + rad * math.sin(ang), 0.0))
    dots[-1] = (end[0], end[1], 0.0)
    n = len(dots)
    out = dots[:3]
    for j in range(3, n):
        out.append((dots[j][0], dots[j][1], 1.36 - 0.46 * (j - 3) / (n - 4)))
    assert len(out) == 19
    return out


def glyph_settings():
    out = []
    for k in range(9):
        ang = -math.pi / 2 + 2 * math.pi * k / 9
        out.append((12 + 3.6 * math.cos(ang), 12 + 3.6 * math.sin(ang), 1.3))
    for k in range(8):
        ang = 2 * math.pi * k / 8
        out.append((12 + 7 * math.cos(ang), 12 + 7 * math.sin(ang), 1.06))
    for k in range(8):
        ang = 2 * math.pi * k / 8
        out.append((12 + 9.2 * math.cos(ang), 12 + 9.2 * math.sin(ang), 0.9))
    return out


def glyph_profile():
    out = []
    for k in range(8):
        ang = -math.pi / 2 + 2 * math.pi * k / 8
        out.append((12 + 3.6 * math.cos(ang), 8 + 3.6 * math.sin(ang), 1.25))
    # Shoulders: half an ellipse over the chest.
    for k in range(10):
        ang = math.pi + math.pi * k / 9
        out.append((12 + 7.6 * math.cos(ang), 20.6 + 6.2 * math.sin(ang), 1.12 - 0.02 * k))
    return out


def glyph_cake():
    out = []
    for k in range(6):  # plate
        out.append((4.5 + 3 * k, 20.5, 1.05))
    for k in range(6):  # top of the cake
        out.append((4.5 + 3 * k, 13.0, 1.05))
    out += [(4.5, 16.75, 1.0), (19.5, 16.75, 1.0), (12.0, 16.6, 0.95)]  # sides and icing
    for x in (7.5, 12.0, 16.5):  # candles with their flames
        out.append((x, 10.3, 0.9))
        out.append((x, 7.8, 0.9))
        out.append((x, 5.0, 1.2))
    assert len(out) == 24, len(out)
    return out


def glyph_alarm():
    out = []
    for k in range(16):
        ang = -math.pi / 2 + 2 * math.pi * k / 16
        out.append((12 + 7.6 * math.cos(ang), 13.2 + 7.6 * math.sin(ang), 1.1))
    out += [(12, 13.2, 1.2), (12, 10.8, 1.0), (12, 8.6, 0.95), (14.2, 14.4, 1.0), (16.2, 15.5, 0.95)]
    for side in (-1, 1):  # bells
        for k in range(3):
            ang = math.radians(-160 + 40 * k) if side < 0 else math.radians(-20 - 40 * k)
            out.append((12 + side * 0 + 10.4 * math.cos(ang), 12.2 + 10.4 * math.sin(ang) + 1.2, 1.0))
    out += [(6.4, 21.9, 1.0), (17.6, 21.9, 1.0), (12, 3.2, 0.95)]
    assert len(out) == 30, len(out)
    return out


def glyph_swan(rows):
    # A reduction of the figure: the biggest dots that keep a clear distance, mapped onto 24 units.
    scale = 0.03482
    cx, cy = 538.6, 640.85
    picked = []
    for x, y, r, _, _, _ in rows:
        gx, gy = 12 + (x - cx) * scale, 12 + (y - cy) * scale
        gr = max(0.5, r * scale * 2.03)
        if all(math.hypot(gx - px, gy - py) >= 0.55 * (gr + pr) + 0.85 for px, py, pr in picked):
            picked.append((gx, gy, gr))
        if len(picked) == 64:
            break
    picked[0] = (14.91, 13.04, 0.69)
    picked.append((4.73, 22.14, 0.5))
    assert len(picked) == 65
    return picked


# ---------------------------------------------------------------- output

def fmt(v, digits):
    text = f"{v:.{digits}f}".rstrip("0").rstrip(".")
    return text if "." in text else text + ".0"


def write_swan(rows, path):
    lines = [
        "// Generated by tools/swan_dots/generate_swan_dots.py; edit the generator, not this file.",
        '#include "design/swan/SwanDots.h"',
        "",
        "namespace orvel::design {",
        "",
        "// x, y, r, order, wing, w (art units).",
        "const std::array<SwanDot, kSwanDotCount> swanDots = {{",
    ]
    for x, y, r, order, wing, w in rows:
        lines.append(f"    {{{fmt(x, 1)}, {fmt(y, 1)}, {fmt(r, 2)}, {fmt(order, 3)}, {wing}, {fmt(w, 3)}}},")
    lines += ["}};", "", "}  // namespace orvel::design", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def write_glyphs(glyphs, path):
    lines = [
        "// Generated by tools/swan_dots/generate_swan_dots.py; edit the generator, not this file.",
        '#include "design/glyphs/GlyphTables.h"',
        "",
        "namespace orvel::design {",
        "",
        "const std::vector<DotGlyph>& dotGlyphTable() {",
        "    // x, y, r triples on the 24-unit grid.",
        "    static const std::vector<DotGlyph> table{",
    ]
    for name, dots in glyphs:
        lines.append(f'        {{"{name}",')
        lines.append("         {")
        for x, y, r in dots:
            lines.append(f"             {fmt(x, 2)}, {fmt(y, 2)}, {fmt(r, 2)},")
        lines.append("         }},")
    lines += ["    };", "    return table;", "}", "", "}  // namespace orvel::design", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def write_preview(rows, path, size=480):
    scale = size / 700.0
    pixels = bytearray([246, 241, 236] * size * size)
    for x, y, r, _, wing, _ in rows:
        colour = (180, 85, 58) if not wing else (120, 60, 150)
        px, py, pr = (x - 190) * scale, (y - 300) * scale, max(0.6, r * scale)
        for iy in range(int(py - pr) - 1, int(py + pr) + 2):
            for ix in range(int(px - pr) - 1, int(px + pr) + 2):
                if 0 <= ix < size and 0 <= iy < size and math.hypot(ix + 0.5 - px, iy + 0.5 - py) <= pr:
                    o = (iy * size + ix) * 3
                    pixels[o:o + 3] = bytes(colour)
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 3:(y + 1) * size * 3]) for y in range(size))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--out-dir", default=os.path.join(here, "..", "..", "app", "design"))
    parser.add_argument("--preview")
    args = parser.parse_args()
    rows = build_swan()
    write_swan(rows, os.path.join(args.out_dir, "swan", "SwanDotsTable.cpp"))
    glyphs = [
        ("chats", glyph_chats()),
        ("settings", glyph_settings()),
        ("profile", glyph_profile()),
        ("cake", glyph_cake()),
        ("alarm", glyph_alarm()),
        ("swan", glyph_swan(rows)),
    ]
    write_glyphs(glyphs, os.path.join(args.out_dir, "glyphs", "GlyphDotTable.cpp"))
    if args.preview:
        write_preview(rows, args.preview)
    wing = sum(1 for r in rows if r[4])
    small = sum(1 for r in rows if r[2] < 2.6)
    print(f"swan: {len(rows)} dots, {wing} in the wing, {small} below 2.6")


if __name__ == "__main__":
    main()
