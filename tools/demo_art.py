#!/usr/bin/env python3
"""Draws the demo bundle's artwork into a resource tree at pack time, so that no picture is
committed: the update screen's sheet, logo and light animation, and the first game screen's
background and sheet. Python's standard library only (zlib for the PNG files); the sheets and
the animation set are written in the client's own XML formats.

  demo_art.py <tree>
"""
import os
import struct
import sys
import zlib


def write_png(path, width, height, rows):
    """rows: one bytes object of width * 4 RGBA bytes per row, top row first."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


class Picture:
    """An RGBA canvas, top row first."""

    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [list(colour) * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x * 4:x * 4 + 4] = colour

    def fill(self, x0, y0, w, h, colour):
        for y in range(max(0, y0), min(self.height, y0 + h)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.width, x0 + w)):
                row[x * 4:x * 4 + 4] = colour

    def framed(self, border, inner, width):
        self.fill(0, 0, self.width, self.height, border)
        self.fill(width, width, self.width - 2 * width, self.height - 2 * width, inner)
        return self

    def blit(self, other, x0, y0):
        for y in range(other.height):
            self.px[y0 + y][x0 * 4:(x0 + other.width) * 4] = other.px[y]

    def rows(self):
        return [bytes(row) for row in self.px]


def mix(a, b, t):
    return [round(a[i] + (b[i] - a[i]) * t) for i in range(len(a))]


def glow(size, strength):
    """A round yellow-white light whose alpha falls off from the centre."""
    p = Picture(size, size)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5 / c
            if d < 1:
                p.put(x, y, [255, 250, 200, round(255 * strength * (1 - d) ** 1.5)])
    return p


def write_sheet(tree, sheet, frames):
    """frames: (name, Picture) in order, stacked downwards; writes sheet and its texture."""
    width = max(p.width for _, p in frames)
    height = sum(p.height for _, p in frames)
    canvas = Picture(width, height)
    entries, y = [], 0
    for name, p in frames:
        canvas.blit(p, 0, y)
        entries.append('<Frames Name="%s" Pos="{0,%d}" Size="{%d,%d}" Rotate="false"/>' % (name, y, p.width, p.height))
        y += p.height
    base = os.path.join(tree, sheet)
    write_png(base.rsplit(".", 1)[0] + ".png", width, height, canvas.rows())
    with open(base, "w") as f:
        f.write("\n".join(entries) + "\n")


def update_screen(tree):
    bar = Picture(546, 34).framed([150, 150, 170, 255], [30, 34, 48, 255], 4)
    line = Picture(526, 20)
    for x in range(526):  # green to gold along the bar
        line.fill(x, 0, 1, 20, mix([60, 200, 90, 255], [240, 200, 60, 255], x / 525))
    lights = [("Update/Light_%d.png" % i, glow(48, s)) for i, s in enumerate((0.6, 0.8, 1.0, 0.8), 1)]
    write_sheet(tree, "SpriteFrame/Update.sp", [("Update/Progress_Bar.png", bar), ("Update/Progress_Line.png", line)] + lights)

    logo = Picture(480, 200).framed([230, 190, 80, 255], [140, 30, 30, 255], 8)
    for y in range(200):  # a gold diamond on the red plate
        half = 90 - abs(y - 100) * 0.9
        if half > 0:
            logo.fill(round(240 - half * 2), y, round(half * 4), 1, [240, 200, 90, 255])
    write_png(os.path.join(tree, "Texture/LoadingResouce.png"), 480, 200, logo.rows())

    steps = "".join('<spriteframe Value="%s"/>' % name for name, _ in lights)
    os.makedirs(os.path.join(tree, "animation/guianim"), exist_ok=True)
    with open(os.path.join(tree, "animation/guianim/progresslight.anik"), "w") as f:
        f.write('<spritesheets Value="SpriteFrame/Update.sp"/>\n'
                '<Animations Name="ProgressLight" delayUnits="0.12" Loop="true" RestoreOriginalFrame="false">'
                + steps + "</Animations>\n")


def game_screen(tree):
    width, height = 1136, 640
    top, bottom = [24, 40, 72, 255], [10, 16, 30, 255]
    rows = [bytes(mix(top, bottom, y / (height - 1))) * width for y in range(height)]
    write_png(os.path.join(tree, "Texture/MainBackground.png"), width, height, rows)
    write_sheet(tree, "SpriteFrame/Main.sp", [
        ("Main/Panel.png", Picture(48, 48).framed([120, 80, 30, 255], [200, 160, 60, 255], 6)),
        ("Main/Button.png", Picture(48, 32).framed([250, 220, 150, 255], [170, 40, 40, 255], 4)),
        ("Main/ButtonFace.png", Picture(236, 50, (190, 56, 50, 255))),
        ("Main/ListBack.png", Picture(32, 32, (16, 24, 44, 230))),
        ("Main/ScrollBar.png", Picture(8, 32, (180, 180, 200, 255))),
    ])


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    update_screen(argv[1])
    game_screen(argv[1])


if __name__ == "__main__":
    main(sys.argv)
