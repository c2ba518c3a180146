#!/usr/bin/env python3
"""Writes the web app's PNG icons (icon-192.png, icon-512.png) into a folder:
the page's icon.svg drawn at those sizes (a rounded square and a V), as an
installed web app's launcher asks for PNGs. Usage: make-icons.py OUT_DIR"""
import os
import struct
import sys
import zlib

BACK = (0x1D, 0x23, 0x33)
MARK = (0xE8, 0xC7, 0x6A)
# The V of icon.svg in its 64-unit box: a polygon.
V = [(14, 16), (23, 16), (32, 40), (41, 16), (50, 16), (37, 50), (27, 50)]


def inside(poly, x, y):
    hit = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def in_rounded(x, y, r=12):
    cx = min(max(x, r), 64 - r)
    cy = min(max(y, r), 64 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def png(size):
    rows = bytearray()
    for py in range(size):
        rows.append(0)
        for px in range(size):
            x, y = (px + 0.5) * 64 / size, (py + 0.5) * 64 / size
            if not in_rounded(x, y):
                rows += bytes((0, 0, 0, 0))
            else:
                rows += bytes(MARK if inside(V, x, y) else BACK) + b"\xff"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


out = sys.argv[1]
for size in (192, 512):
    path = os.path.join(out, "icon-%d.png" % size)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(png(size))
    os.replace(tmp, path)
