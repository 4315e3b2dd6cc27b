#!/usr/bin/env python3
"""Prints what the formula tests compare against, read from the font with fontTools alone:
units per em, every MATH constant, and for each code point given (hex) or glyph id given
(#N) its glyph's advance and ink bounds. One fact per line: "upem N", "const Name N",
"glyph HEX advance xmin ymin xmax ymax" and "gid N advance xmin ymin xmax ymax"."""
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    print("upem", font["head"].unitsPerEm)
    constants = font["MATH"].table.MathConstants
    for name in constants.__dict__:
        value = getattr(constants, name)
        print("const", name, getattr(value, "Value", value))
    cmap = font.getBestCmap()
    glyphs = font.getGlyphSet()
    order = font.getGlyphOrder()
    for arg in sys.argv[2:]:
        if arg.startswith("#"):
            kind, key, name = "gid", arg[1:], order[int(arg[1:])]
        else:
            kind, key, name = "glyph", arg, cmap.get(int(arg, 16))
        if name is None:
            print(kind, key, "missing")
            continue
        pen = BoundsPen(glyphs)
        glyphs[name].draw(pen)
        bounds = pen.bounds or (0, 0, 0, 0)
        print(kind, key, font["hmtx"][name][0], *bounds)


main()
