#!/usr/bin/env python3
"""Draws the menu icon as pixel art at each size a desktop asks for (16, 24, 32, 48): the hex
editor in small, the title bar, the offsets in red, the bytes, the buttons. Each size has its own
layout, so that at 16 pixels the bytes are still bytes. Writes desktop/ravelton-N.png; run by hand
after a change here, and commit the pictures."""
import os
import struct
import sys
import zlib

COLOURS = {
    "black": (0x00, 0x00, 0x00, 0xFF),
    "white": (0xFF, 0xFF, 0xFF, 0xFF),
    "yellow": (0xFF, 0xFF, 0x55, 0xFF),
    "grey": (0xAA, 0xAA, 0xAA, 0xFF),
    "dark": (0x55, 0x55, 0x55, 0xFF),
    "red": (0xAA, 0x00, 0x00, 0xFF),
    "clear": (0x00, 0x00, 0x00, 0x00),
}

# Per size, in pixels, ends included:
#   corner: the pixels cut from each corner, by row from the edge
#   frame: the title bar's white frame (x0, y0, x1, y1); title: its yellow words (x0, x1) on rows
#   panel: the grey dump (x0, y0, x1, y1); rows: the rows of each dump line (y0, y1)
#   offset: the red offset (x0, x1); data: the black bytes; text: the grey text beside them,
#   by line, alternating as real text does
#   buttons: (x0, x1) each, rows (y0, y1); label: the black label inside, as offsets from the
#   button's left edge and top (x0, x1, y0, y1)
LAYOUTS = {
    16: dict(corner=[1], frame=(1, 1, 14, 3), title=[(3, 7), (9, 12)], title_rows=(2, 2),
             panel=(1, 5, 14, 9), rows=[(6, 6), (8, 8)], offset=(2, 3), data=[(5, 6), (8, 9)],
             text=[[(11, 11), (13, 13)], [(11, 12)]],
             buttons=[(1, 4), (6, 9), (11, 14)], button_rows=(11, 14), label=(1, 2, 1, 1)),
    24: dict(corner=[1], frame=(1, 1, 22, 5), title=[(4, 11), (14, 19)], title_rows=(3, 3),
             panel=(1, 7, 22, 16), rows=[(8, 8), (10, 10), (12, 12), (14, 14)], offset=(2, 4),
             data=[(6, 7), (9, 10), (12, 13)], text=[[(16, 16), (18, 19)], [(16, 17), (19, 19)]],
             buttons=[(1, 6), (9, 14), (17, 22)], button_rows=(18, 22), label=(2, 3, 2, 2)),
    32: dict(corner=[2, 1], frame=(1, 1, 30, 6), title=[(5, 16), (19, 26)], title_rows=(3, 4),
             panel=(1, 8, 30, 24), rows=[(10, 11), (13, 14), (16, 17), (19, 20), (22, 23)],
             offset=(3, 7), data=[(9, 11), (13, 15), (17, 19)], text=[[(22, 23), (25, 25), (27, 28)],
                                                                     [(22, 22), (24, 25), (27, 27)]],
             buttons=[(1, 8), (12, 19), (23, 30)], button_rows=(26, 30), label=(2, 5, 2, 2)),
    48: dict(corner=[3, 1, 1], frame=(2, 2, 45, 8), title=[(7, 24), (29, 40)], title_rows=(4, 6),
             panel=(2, 10, 45, 36), rows=[(12, 13), (16, 17), (20, 21), (24, 25), (28, 29), (32, 33)],
             offset=(4, 10), data=[(13, 16), (18, 21), (23, 26), (28, 31)],
             text=[[(34, 35), (37, 39), (41, 42)], [(34, 36), (38, 39), (41, 43)]],
             buttons=[(2, 15), (17, 30), (32, 45)], button_rows=(39, 45), label=(4, 9, 3, 4)),
}


def draw(size, layout):
    pixels = [["black"] * size for _ in range(size)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                pixels[y][x] = colour

    for depth, cut in enumerate(layout["corner"]):
        for x in list(range(cut)) + list(range(size - cut, size)):
            pixels[depth][x] = pixels[size - 1 - depth][x] = "clear"
    x0, y0, x1, y1 = layout["frame"]
    fill(x0, y0, x1, y0, "white")
    fill(x0, y1, x1, y1, "white")
    fill(x0, y0, x0, y1, "white")
    fill(x1, y0, x1, y1, "white")
    for a, b in layout["title"]:
        fill(a, layout["title_rows"][0], b, layout["title_rows"][1], "yellow")
    fill(*layout["panel"], "grey")
    for line, (top, bottom) in enumerate(layout["rows"]):
        fill(layout["offset"][0], top, layout["offset"][1], bottom, "red")
        for a, b in layout["data"]:
            fill(a, top, b, bottom, "black")
        for a, b in layout["text"][line % 2]:
            fill(a, top, b, bottom, "dark")
    top, bottom = layout["button_rows"]
    lx0, lx1, ly0, ly1 = layout["label"]
    for left, right in layout["buttons"]:
        fill(left, top, right, bottom, "grey")
        fill(left, top, right - 1, top, "white")
        fill(left, top, left, bottom - 1, "white")
        fill(left + 1, bottom, right, bottom, "dark")
        fill(right, top + 1, right, bottom, "dark")
        fill(left + lx0, top + ly0, left + lx1, top + ly1, "black")
    return pixels


def png(pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + b"".join(bytes(COLOURS[c]) for c in row) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "desktop")
    for size, layout in LAYOUTS.items():
        with open(os.path.join(out, f"ravelton-{size}.png"), "wb") as f:
            f.write(png(draw(size, layout)))


if __name__ == "__main__":
    main()
