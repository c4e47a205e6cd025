#!/usr/bin/env python3
"""Draws the stage-select pictures into content/textures/menu/ (standard library only).

stage_locked.png is a padlock on slate; stage1.png to stage5.png are small
scenes of the five stages: street at dusk, store, basement, main basement, night.
It also draws the picture of the game's own news item, content/news/news.png:
the store gone dark, a flashlight's beam in its window.
Run again after changing a picture; the PNGs are committed.
"""
import math
import os
import struct
import zlib

W, H = 320, 200
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures", "menu")


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def canvas(top, bottom):
    return [[mix(top, bottom, y / (H - 1)) + (255,) for _ in range(W)] for y in range(H)]


def rect(p, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            p[y][x] = c + (255,)


def disc(p, cx, cy, r, c):
    for y in range(max(0, cy - r), min(H, cy + r + 1)):
        for x in range(max(0, cx - r), min(W, cx + r + 1)):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                p[y][x] = c + (255,)


def frame(p, c):
    for y in range(H):
        for x in range(W):
            if x < 4 or y < 4 or x >= W - 4 or y >= H - 4:
                p[y][x] = c + (255,)


def locked():
    p = canvas((46, 50, 58), (24, 26, 31))
    # Shackle: a thick ring, its lower half hidden by the body.
    for y in range(40, 110):
        for x in range(110, 210):
            d = math.hypot(x - 160, y - 100)
            if 30 <= d <= 42 and y < 100:
                p[y][x] = (150, 156, 168, 255)
    rect(p, 118, 96, 202, 166, (170, 176, 188))
    disc(p, 160, 122, 10, (40, 42, 48))
    rect(p, 156, 126, 164, 148, (40, 42, 48))
    frame(p, (90, 94, 104))
    return p


def stage(n):
    if n == 1:  # Street at dusk: a low sun, houses, a lamp post.
        p = canvas((250, 150, 90), (70, 50, 90))
        disc(p, 240, 120, 26, (255, 214, 140))
        for i, (x, h) in enumerate([(10, 70), (80, 95), (150, 60), (210, 85)]):
            rect(p, x, H - 40 - h, x + 60, H - 40, (40 + i * 6, 30, 50))
        rect(p, 0, H - 40, W, H, (45, 40, 50))
        rect(p, 280, 80, 286, H - 40, (30, 28, 34))
        disc(p, 283, 78, 7, (255, 230, 160))
    elif n == 2:  # The store: lit windows and a sign.
        p = canvas((30, 36, 70), (16, 18, 30))
        rect(p, 40, 60, 280, 170, (70, 64, 60))
        rect(p, 60, 90, 150, 150, (250, 236, 170))
        rect(p, 170, 90, 260, 150, (250, 236, 170))
        rect(p, 100, 66, 220, 84, (200, 60, 50))
        rect(p, 0, 170, W, H, (40, 40, 44))
    elif n == 3:  # The basement intro: a corridor and a cell door.
        p = canvas((30, 32, 34), (10, 10, 12))
        rect(p, 110, 40, 210, 180, (70, 72, 76))
        for x in range(120, 205, 14):
            rect(p, x, 50, x + 5, 170, (36, 36, 40))
        disc(p, 160, 28, 6, (220, 210, 150))
    elif n == 4:  # The main basement: a vault door and a red light.
        p = canvas((26, 18, 18), (8, 6, 6))
        disc(p, 160, 104, 64, (90, 92, 96))
        disc(p, 160, 104, 44, (60, 62, 66))
        disc(p, 160, 104, 10, (140, 140, 150))
        disc(p, 282, 30, 10, (230, 40, 30))
    else:  # The way out: a ladder up into the night sky.
        p = canvas((10, 16, 40), (2, 4, 10))
        for sx, sy in [(30, 20), (90, 50), (250, 30), (200, 70), (300, 90), (60, 100)]:
            disc(p, sx, sy, 2, (240, 240, 255))
        disc(p, 260, 48, 14, (235, 235, 220))
        rect(p, 130, 80, 136, H, (120, 100, 80))
        rect(p, 184, 80, 190, H, (120, 100, 80))
        for y in range(90, H, 18):
            rect(p, 136, y, 184, y + 5, (120, 100, 80))
    frame(p, (220, 200, 150))
    return p


def news():
    p = canvas((14, 18, 40), (6, 7, 12))
    rect(p, 40, 60, 280, 170, (44, 40, 40))
    rect(p, 60, 90, 150, 150, (20, 22, 28))
    rect(p, 170, 90, 260, 150, (20, 22, 28))
    rect(p, 100, 66, 220, 84, (70, 30, 28))
    # The beam: a pale wedge widening from a point in the right window.
    for y in range(92, 149):
        for x in range(172, 259):
            t = (x - 172) / 86
            if abs(y - 120) <= 3 + t * 24:
                p[y][x] = mix(p[y][x][:3], (250, 236, 190), 0.75 - 0.45 * t) + (255,)
    rect(p, 0, 170, W, H, (30, 30, 34))
    frame(p, (220, 200, 150))
    return p


if __name__ == "__main__":
    os.makedirs(os.path.join(OUT, "..", "..", "news"), exist_ok=True)
    png(os.path.join(OUT, "..", "..", "news", "news.png"), news())
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "stage_locked.png"), locked())
    for n in range(1, 6):
        png(os.path.join(OUT, "stage%d.png" % n), stage(n))
