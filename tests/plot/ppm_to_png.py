#!/usr/bin/env python3
"""ppm_to_png.py IN.ppm OUT.png: converts plotshot's image to PNG (for the README's
picture: plotshot examples/plot /tmp/plot.ppm, then this script to docs/curveplot.png)."""

import struct
import sys
import zlib


def main():
    source, target = sys.argv[1:3]
    with open(source, "rb") as f:
        magic, size, maxval, pixels = f.read().split(b"\n", 3)
    width, height = map(int, size.split())
    if magic != b"P6" or maxval != b"255" or len(pixels) != width * height * 3:
        sys.exit("not a binary PPM image of 8-bit channels: " + source)
    # The 16 colours as a palette, one index byte per pixel.
    palette, indices = [], bytearray()
    for y in range(height):
        indices.append(0)  # filter type: none
        for i in range((y * width) * 3, ((y + 1) * width) * 3, 3):
            rgb = pixels[i:i + 3]
            if rgb not in palette:
                palette.append(rgb)
            indices.append(palette.index(rgb))
    if len(palette) > 256:
        sys.exit("more than 256 colours")

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(target, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)))
        f.write(chunk(b"PLTE", b"".join(palette)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(indices), 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
