#!/usr/bin/python3
"""Renders a tmux pane, as `tmux capture-pane -p -e` writes it, into a PNG: a cell of 8 x 16
pixels in Unifont, colours as the SGR sequences give them (the eight basic ones full, as the
PC-98 shows them). Used for the terminal's picture in the README:

    tmux capture-pane -p -e -t SESSION | python3 scripts/terminal-picture.py COLUMNS LINES OUT.png

ImageMagick's convert draws it.
"""
import subprocess
import sys
import tempfile
import unicodedata

FONT = "/usr/share/fonts/opentype/unifont/unifont_jp.otf"
BASIC = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
         (255, 255, 255)]
LEVELS = [0, 95, 135, 175, 215, 255]


def indexed(n):
    if n < 8:
        return BASIC[n]
    if n < 16:
        return BASIC[n - 8]
    if n < 232:
        n -= 16
        return (LEVELS[n // 36], LEVELS[n // 6 % 6], LEVELS[n % 6])
    grey = 8 + 10 * (n - 232)
    return (grey, grey, grey)


def sgr(params, fg, bg):
    p = [int(x) if x else 0 for x in params.split(";")] if params else [0]
    i = 0
    while i < len(p):
        n = p[i]
        if n == 0:
            fg, bg = None, None
        elif 30 <= n <= 37:
            fg = BASIC[n - 30]
        elif n == 39:
            fg = None
        elif 40 <= n <= 47:
            bg = BASIC[n - 40]
        elif n == 49:
            bg = None
        elif n in (38, 48) and i + 1 < len(p):
            colour = indexed(p[i + 2]) if p[i + 1] == 5 else tuple(p[i + 2:i + 5])
            i += 2 if p[i + 1] == 5 else 4
            if n == 38:
                fg = colour
            else:
                bg = colour
        i += 1
    return fg, bg


def cells(line):
    fg = bg = None
    out = []
    i = 0
    while i < len(line):
        if line[i] == "\x1b":
            end = i + 2
            while end < len(line) and not ("@" <= line[end] <= "~"):
                end += 1
            if line[i + 1:i + 2] == "[" and line[end:end + 1] == "m":
                fg, bg = sgr(line[i + 2:end], fg, bg)
            i = end + 1
            continue
        wide = unicodedata.east_asian_width(line[i]) in "WF"
        out.append((line[i], fg, bg, wide))
        i += 1
    return out


def main():
    columns, lines, target = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    text = sys.stdin.read().split("\n")[:lines]
    draw = ["viewbox 0 0 %d %d" % (columns * 8, lines * 16), "fill black",
            "rectangle 0,0 %d,%d" % (columns * 8, lines * 16), "font '%s'" % FONT, "font-size 16"]
    for y, line in enumerate(text):
        x = 0
        for char, fg, bg, wide in cells(line):
            width = 16 if wide else 8
            if bg:
                draw.append("fill rgb(%d,%d,%d) rectangle %d,%d %d,%d" % (bg + (x, y * 16, x + width - 1, y * 16 + 15)))
            if char != " ":
                colour = fg or (255, 255, 255)
                escaped = char.replace("\\", "\\\\").replace("'", "\\'")
                draw.append("fill rgb(%d,%d,%d) text %d,%d '%s'" % (colour + (x, y * 16 + 14, escaped)))
            x += width
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", encoding="utf-8") as mvg:
        mvg.write("\n".join(draw) + "\n")
        mvg.flush()
        subprocess.run(["convert", "-size", "%dx%d" % (columns * 8, lines * 16), "mvg:" + mvg.name, target], check=True)


if __name__ == "__main__":
    main()
