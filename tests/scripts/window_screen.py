#!/usr/bin/env python3
"""Looks at a picture of the program's window (raw RGB, as `import -depth 8 rgb:FILE` writes it).

    window_screen.py FILE WIDTH HEIGHT ink ROW COLUMN      exit 0 when the cell holds part of a glyph
    window_screen.py FILE WIDTH HEIGHT caret ROW COLUMN    exit 0 when the cell has a full-width underline
    window_screen.py FILE WIDTH HEIGHT ink-rows            prints each row's cells, # with ink and . without
    window_screen.py FILE WIDTH HEIGHT colour ROW COLUMN   prints the cell's background colour, RRGGBB
    window_screen.py FILE WIDTH HEIGHT colours             prints the distinct colours, most used first
    window_screen.py FILE WIDTH HEIGHT blend FG BG         exit 0 when the most used colour is BG, FG is
                                                           there, and every other pixel lies between them
                                                           (anti-aliased text); colours as RRGGBB

The cells are WIDTH / 80 by HEIGHT / 25 pixels. Used by the window_*.sh scripts.
"""
import sys
from collections import Counter


def between(colour, fg, bg, slack=2):
    """colour = bg + a * (fg - bg) for one a in [0, 1], each channel within slack."""
    spans = [f - b for f, b in zip(fg, bg)]
    widest = max(range(3), key=lambda i: abs(spans[i]))
    if spans[widest] == 0:
        return colour == bg
    a = (colour[widest] - bg[widest]) / spans[widest]
    if a < 0 or a > 1:
        return False
    return all(abs(c - (b + a * s)) <= slack for c, b, s in zip(colour, bg, spans))


def main():
    path, width, height, what = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    data = open(path, "rb").read()
    if len(data) != width * height * 3:
        sys.exit(f"{path}: {len(data)} bytes, not a {width} x {height} picture")
    cw, ch = width // 80, height // 25

    def pixel(x, y):
        i = (y * width + x) * 3
        return data[i], data[i + 1], data[i + 2]

    if what in ("colours", "blend"):
        counts = Counter(pixel(x, y) for y in range(height) for x in range(width))
        if what == "colours":
            for colour, n in counts.most_common():
                print("%02x%02x%02x %d" % (colour + (n,)))
            return
        fg, bg = (tuple(bytes.fromhex(c)) for c in sys.argv[5:7])
        wrong = [c for c in counts if not between(c, fg, bg)]
        if counts.most_common(1)[0][0] != bg or fg not in counts or wrong:
            print("most used %s; %s %s; not between them: %s" % (
                counts.most_common(1)[0][0], fg, "there" if fg in counts else "missing", wrong[:8]))
            sys.exit(1)
        return
    def cell_lines(row, column):
        x0, y0 = column * cw, row * ch
        background = pixel(x0, y0)
        return [[pixel(x, y) != background for x in range(x0, x0 + cw)] for y in range(y0, y0 + ch)]

    def inked(lines):
        # Above the last third of the cell, where the caret never is.
        return any(any(line) for line in lines[: ch * 2 // 3])

    if what == "ink-rows":
        for row in range(25):
            print("".join("#" if inked(cell_lines(row, column)) else "." for column in range(80)))
        return
    row, column = int(sys.argv[5]), int(sys.argv[6])
    if what == "colour":
        print("%02x%02x%02x" % pixel(column * cw, row * ch))
        return
    lines = cell_lines(row, column)
    if what == "ink":
        sys.exit(0 if inked(lines) else 1)
    if what == "caret":
        sys.exit(0 if any(all(line) for line in lines[ch // 2:]) else 1)
    sys.exit(f"unknown question {what}")


main()
