#!/usr/bin/env python3
"""Writes resources/fonts/KvarletSans-{Regular,Bold}.ttf, the program's
faces for "Arial".

They are Liberation Sans 2 (Debian's fonts-liberation2) reduced to the
characters a Latin-script program can show: ASCII, Latin-1, Latin
Extended-A, spacing accents, punctuation, super- and subscripts and a few
signs. The outlines, their hinting instructions, the metrics, the kerning
and the OS/2 ranges stay as they are, so every kept glyph renders exactly as
before, while the program loads a seventh of the data. The licence's
reserved name "Liberation" may not be carried by a modified font, so the
family is renamed "Kvarlet Sans".

Needs Debian's python3-fonttools (run it with /usr/bin/python3). The output
is byte-identical from the same inputs.

    /usr/bin/python3 tools/fonts/make_fonts.py [output folder]
"""

import logging
import os
import sys

try:
    from fontTools import subset
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("make_fonts.py: needs fontTools (apt-get install python3-fonttools; run with /usr/bin/python3)")

SOURCE = "/usr/share/fonts/truetype/liberation2/LiberationSans-{}.ttf"
FAMILY = "Kvarlet Sans"
STYLES = ("Regular", "Bold")

KEPT = [
    *range(0x20, 0x7F),        # ASCII
    *range(0xA0, 0x180),       # Latin-1 Supplement, Latin Extended-A
    0x192,                     # florin
    *range(0x2C6, 0x2DE),      # spacing accents
    *range(0x2010, 0x2028),    # dashes, quotes, bullets, ellipsis
    *range(0x2030, 0x203B),    # per mille, primes, guillemets
    0x2044,                    # fraction slash
    *range(0x2070, 0x20A0),    # superscripts and subscripts
    0x20AC, 0x2122,            # euro, trade mark
    0x2212, 0x2215, 0x2219, 0x221A, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265,
    0xFFFD,
]


def options():
    o = subset.Options()
    o.layout_features = ["*"]
    o.name_IDs = ["*"]
    o.name_languages = ["*"]
    o.name_legacy = True
    o.legacy_kern = True
    o.notdef_outline = True
    o.prune_unicode_ranges = False
    o.drop_tables = []
    o.hinting_tables = []
    o.glyph_names = False
    o.recalc_bounds = False
    o.recalc_timestamp = False
    o.recalc_average_width = False
    o.recalc_max_context = False
    o.canonical_order = False
    return o


def rename(font, style):
    for record in font["name"].names:
        if record.nameID in (1, 16):
            record.string = FAMILY
        elif record.nameID == 3:
            record.string = f"{FAMILY} {style}; reduced from Liberation Sans"
        elif record.nameID == 4:
            record.string = f"{FAMILY} {style}"
        elif record.nameID == 6:
            record.string = f"{FAMILY.replace(' ', '')}-{style}"


def main():
    # fontTools warns of the one table it drops (see below).
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "fonts")
    for style in STYLES:
        font = TTFont(SOURCE.format(style), recalcTimestamp=False)
        # The one table fontTools cannot reduce, FFTM (a build timestamp),
        # is dropped; nothing reads it when rendering.
        subsetter = subset.Subsetter(options())
        subsetter.populate(unicodes=KEPT)
        subsetter.subset(font)
        rename(font, style)
        font.save(os.path.join(out, f"KvarletSans-{style}.ttf"))


if __name__ == "__main__":
    main()
