#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

"""Makes the installer's pictures from the program's icon, as 24-bit Windows bitmaps (what
NSIS's Modern UI takes):

  make-bmp.py OUTPUT.bmp WIDTH HEIGHT BACKGROUND ICON.png X Y

BACKGROUND is a colour as RRGGBB; the icon (an 8-bit RGBA PNG) is laid over it with its
transparency at X, Y (counted from the top left). The same input gives the same bytes."""

import struct
import sys
import zlib


def read_png(path):
    """The width, height and rows of RGBA bytes of a non-interlaced 8-bit RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"make-bmp.py: {path} is not a PNG picture")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace:
        raise SystemExit(f"make-bmp.py: {path} is not an 8-bit RGBA picture without interlacing")
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows


def main(argv):
    if len(argv) != 8:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    output, width, height, background, icon, x0, y0 = argv[1:]
    width, height, x0, y0 = int(width), int(height), int(x0), int(y0)
    bg = bytes.fromhex(background)
    pixels = [[bytearray(bg) for _ in range(width)] for _ in range(height)]
    icon_width, icon_height, rows = read_png(icon)
    for y in range(icon_height):
        for x in range(icon_width):
            if not (0 <= x0 + x < width and 0 <= y0 + y < height):
                continue
            r, g, b, a = rows[y][4 * x:4 * x + 4]
            under = pixels[y0 + y][x0 + x]
            pixels[y0 + y][x0 + x] = bytearray(
                (c * a + u * (255 - a) + 127) // 255 for c, u in zip((r, g, b), under))
    padding = (-3 * width) % 4
    image = b"".join(b"".join(bytes((p[2], p[1], p[0])) for p in row) + b"\0" * padding
                     for row in reversed(pixels))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(output, "wb") as f:
        f.write(header + info + image)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
