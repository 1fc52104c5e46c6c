#!/usr/bin/env python3
"""Writes resources/pictures/boat.wmf, the ship above the water band.

The ship is described part by part in boat_shapes.py; this script turns
those parts into a placeable Windows metafile the way a drawing program
exports one: every filled shape with a null pen and a fresh solid brush in
alternate fill mode, every outline and thin line as a polyline with its own
pen, each object deleted when its part is done. Integer arithmetic only, so
the output is byte-identical on every machine.

    python3 tools/boat/make_boat.py [output]
"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import boat_shapes  # noqa: E402

PLACEABLE_KEY = 0x9AC6CDD7

META_EOF = 0x0000
META_SETBKMODE = 0x0102
META_SETMAPMODE = 0x0103
META_SETPOLYFILLMODE = 0x0106
META_SETWINDOWORG = 0x020B
META_SETWINDOWEXT = 0x020C
META_SELECTOBJECT = 0x012D
META_DELETEOBJECT = 0x01F0
META_CREATEPENINDIRECT = 0x02FA
META_CREATEBRUSHINDIRECT = 0x02FC
META_POLYGON = 0x0324
META_POLYLINE = 0x0325
META_POLYPOLYGON = 0x0538

PS_SOLID, PS_NULL = 0, 5
BS_SOLID = 0
ALTERNATE = 1
TRANSPARENT = 1
MM_ANISOTROPIC = 8


def s16(v):
    if not -32768 <= v <= 32767:
        raise ValueError("coordinate out of range: %d" % v)
    return v & 0xFFFF


def colorref(rgb):
    r, g, b = rgb
    return [r | (g << 8), b]


class MetafileWriter:
    """Records and the object table, as GDI would write them."""

    def __init__(self):
        self.records = []
        self.slots = []  # None = free
        self.most_objects = 0
        self.stats = {}

    def record(self, function, words):
        self.records.append((function, [w & 0xFFFF for w in words]))
        self.stats[function] = self.stats.get(function, 0) + 1

    def _store(self):
        for i, used in enumerate(self.slots):
            if not used:
                self.slots[i] = True
                return i
        self.slots.append(True)
        self.most_objects = max(self.most_objects, len(self.slots))
        return len(self.slots) - 1

    def create_pen(self, rgb, width=0, style=PS_SOLID):
        self.record(META_CREATEPENINDIRECT, [style, width, 0] + colorref(rgb))
        return self._store()

    def create_brush(self, rgb):
        self.record(META_CREATEBRUSHINDIRECT, [BS_SOLID] + colorref(rgb) + [0])
        return self._store()

    def select(self, index):
        self.record(META_SELECTOBJECT, [index])

    def delete(self, index):
        self.record(META_DELETEOBJECT, [index])
        self.slots[index] = False

    def points(self, pts):
        out = []
        for x, y in pts:
            out += [s16(x), s16(y)]
        return out

    def polygon(self, pts):
        self.record(META_POLYGON, [len(pts)] + self.points(pts))

    def polyline(self, pts):
        self.record(META_POLYLINE, [len(pts)] + self.points(pts))

    def polypolygon(self, polys):
        words = [len(polys)] + [len(p) for p in polys]
        for p in polys:
            words += self.points(p)
        self.record(META_POLYPOLYGON, words)

    def body(self):
        out = bytearray()
        for function, words in self.records + [(META_EOF, [])]:
            out += struct.pack("<IH", 3 + len(words), function)
            out += struct.pack("<%dH" % len(words), *words)
        return bytes(out)

    def file(self, bbox, inch):
        body = self.body()
        largest = max(3 + len(w) for _, w in self.records)
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, self.most_objects, largest, 0)
        left, top, right, bottom = bbox
        placeable = struct.pack("<IHhhhhHI", PLACEABLE_KEY, 0, left, top, right, bottom, inch, 0)
        checksum = 0
        for (word,) in struct.iter_unpack("<H", placeable):
            checksum ^= word
        return placeable + struct.pack("<H", checksum) + header + body


def draw_part(w, null_pen, part):
    """One named part: its fills first, then its lines."""
    for fill in part.get("fills", []):
        w.select(null_pen)
        brush = w.create_brush(fill["color"])
        w.select(brush)
        polys = fill["polygons"]
        if len(polys) == 1:
            w.polygon(polys[0])
        else:
            w.polypolygon(polys)
        w.delete(brush)
    for line in part.get("lines", []):
        pen = w.create_pen(line["color"], line.get("width", 0))
        w.select(pen)
        for pts in line["polylines"]:
            w.polyline(pts)
        w.select(null_pen)
        w.delete(pen)


def make(parts):
    w = MetafileWriter()
    w.record(META_SETMAPMODE, [MM_ANISOTROPIC])
    w.record(META_SETWINDOWORG, [0, 0])
    w.record(META_SETWINDOWEXT, [boat_shapes.WINDOW[1], boat_shapes.WINDOW[0]])
    w.record(META_SETBKMODE, [TRANSPARENT])
    w.record(META_SETPOLYFILLMODE, [ALTERNATE])
    null_pen = w.create_pen((0, 0, 0), 0, PS_NULL)
    for part in parts:
        draw_part(w, null_pen, part)
    w.delete(null_pen)
    return w


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "resources", "pictures", "boat.wmf")
    w = make(boat_shapes.parts())
    data = w.file(boat_shapes.BBOX, boat_shapes.UNITS_PER_INCH)
    with open(out, "wb") as f:
        f.write(data)
    names = {META_POLYGON: "polygons", META_POLYPOLYGON: "polypolygons", META_POLYLINE: "polylines",
             META_CREATEBRUSHINDIRECT: "brushes", META_CREATEPENINDIRECT: "pens"}
    counts = ", ".join("%d %s" % (w.stats.get(k, 0), v) for k, v in names.items())
    print("%s: %d bytes, %d records (%s)" % (os.path.normpath(out), len(data), len(w.records) + 1, counts))


if __name__ == "__main__":
    main()
