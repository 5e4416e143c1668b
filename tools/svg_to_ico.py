#!/usr/bin/env python3
"""Makes a Windows icon (.ico) from an SVG image: each size drawn by
rsvg-convert (librsvg) as a 32-bit PNG and stored as one image of the icon,
which Windows reads since Vista. The same image gives the same bytes.

usage: svg_to_ico.py IMAGE.svg OUT.ico"""
import struct
import subprocess
import sys

# The sizes Explorer and the console's title bar ask for, at 100% to 200%.
SIZES = [16, 20, 24, 32, 40, 48, 64, 256]


def png_of(svg, size):
    return subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--format", "png", svg],
                          check=True, capture_output=True).stdout


def ico_of(images):
    """images: [(size, png bytes)]. ICONDIR, then one ICONDIRENTRY an image,
    then the images; a size of 256 is written as 0."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, png in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    return header + entries + b"".join(png for _, png in images)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    svg, out = sys.argv[1:]
    with open(out, "wb") as f:
        f.write(ico_of([(size, png_of(svg, size)) for size in SIZES]))


if __name__ == "__main__":
    main()
