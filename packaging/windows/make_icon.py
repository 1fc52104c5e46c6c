#!/usr/bin/env python3
"""Packs PNG pictures of an icon's sizes into one Windows icon file (.ico),
each size stored as its PNG, as Windows reads them since Vista:

    make_icon.py OUT.ico SIZE.png...

Every input must be a square PNG of 1 to 256 pixels a side, one per size.
"""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR" or len(data) < 24:
        sys.exit(f"make_icon.py: {name} is not a PNG picture")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 1 <= width <= 256:
        sys.exit(f"make_icon.py: {name} is {width}x{height}; an icon's picture is square, 1 to 256 pixels")
    return width


def main(out, files):
    if not files:
        sys.exit("usage: make_icon.py OUT.ico SIZE.png...")
    images = []
    for name in files:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_size(data, name), data))
    images.sort(key=lambda image: image[0])
    if len({size for size, _ in images}) != len(images):
        sys.exit("make_icon.py: two pictures of the same size")
    offset = 6 + 16 * len(images)
    head = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        # 256 is written as 0; 32 bits a pixel, as the PNGs' RGBA.
        head += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(head + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
