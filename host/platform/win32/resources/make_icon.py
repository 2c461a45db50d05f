#!/usr/bin/env python3
"""Writes the program's icon group as a .ico file: the ember tile with the light ring (the letter O
of Orvel) at 16, 24, 32, 48, 64, 128 and 256 pixels, 32-bit colour with alpha."""
import math
import struct
import sys

SIZES = (16, 24, 32, 48, 64, 128, 256)
TILE = (216, 112, 79)
RING = (228, 232, 237)


def clamp(value):
    return 0.0 if value < 0.0 else 1.0 if value > 1.0 else value


def rounded_rect_distance(x, y, size, radius):
    # Signed distance from the edge of the tile, negative inside.
    half = size / 2.0
    qx = abs(x - half) - (half - radius)
    qy = abs(y - half) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def pixels(size):
    radius = size * 0.22
    ring_radius = size * 0.26
    ring_half_width = size * 0.07
    centre = size / 2.0
    rows = []
    for row in range(size):
        y = row + 0.5
        line = []
        for column in range(size):
            x = column + 0.5
            tile = clamp(0.5 - rounded_rect_distance(x, y, size, radius))
            ring = clamp(0.5 + ring_half_width - abs(math.hypot(x - centre, y - centre) - ring_radius))
            colour = [round(t + (r - t) * ring) for t, r in zip(TILE, RING)]
            line.append((colour[2], colour[1], colour[0], round(255 * tile)))
        rows.append(line)
    return rows


def bitmap(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    body = bytearray()
    for line in reversed(pixels(size)):
        for blue, green, red, alpha in line:
            body += bytes((blue, green, red, alpha))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(body) + bytes(mask_row * size)


def main(path):
    images = [bitmap(size) for size in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(SIZES)))
    offset = 6 + 16 * len(SIZES)
    for size, image in zip(SIZES, images):
        side = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    with open(path, "wb") as file:
        file.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
