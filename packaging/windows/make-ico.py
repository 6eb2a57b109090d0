#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

"""Packs PNG pictures into one Windows icon file, each kept as PNG (Windows Vista and later
read those): make-ico.py OUTPUT.ico PICTURE.png..."""

import struct
import sys


def png_size(data: bytes) -> tuple[int, int]:
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG picture")
    return struct.unpack(">II", data[16:24])


def main() -> int:
    if len(sys.argv) < 3:
        print("usage: make-ico.py OUTPUT.ico PICTURE.png...", file=sys.stderr)
        return 2
    pictures = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        width, height = png_size(data)
        if width > 256 or height > 256:
            print(f"make-ico.py: {name} is larger than 256 pixels", file=sys.stderr)
            return 1
        pictures.append((width, height, data))
    pictures.sort()
    offset = 6 + 16 * len(pictures)
    header = struct.pack("<HHH", 0, 1, len(pictures))
    entries = b""
    for width, height, data in pictures:
        # 256 is written as 0.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(header + entries + b"".join(data for _, _, data in pictures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
