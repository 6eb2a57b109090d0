#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 Korvalen developers

"""What a Windows program carries as resources, as Explorer shows it:

  pe-resources.py PROGRAM.exe

prints "icons N" (the pictures of its icon groups, 0 without an icon), each string of its
version information as "NAME=VALUE" (none without version information) and its application
manifest as "manifest XML" on one line (none without a manifest)."""

import struct
import sys

# The strings version information may hold.
KEYS = {"Comments", "CompanyName", "FileDescription", "FileVersion", "InternalName",
        "LegalCopyright", "LegalTrademarks", "OriginalFilename", "PrivateBuild", "ProductName",
        "ProductVersion", "SpecialBuild"}


def main(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise SystemExit(f"{path}: not a PE file")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    table = optional + optional_size
    # Each section: its size and address in memory, its size and place in the file.
    spans = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw in spans:
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise SystemExit(f"{path}: address {rva:#x} is in no section")

    root = offset(resource_rva) if resource_rva else None

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
            yield name, target

    def leaves(target):
        if target & 0x80000000:
            for _, inner in entries(root + (target & 0x7FFFFFFF)):
                yield from leaves(inner)
        else:
            rva, size = struct.unpack_from("<II", data, root + target)
            yield data[offset(rva):offset(rva) + size]

    icons, strings, manifests = 0, [], []
    for kind, target in entries(root) if root is not None else []:
        if kind == 14:  # RT_GROUP_ICON: a header, then one entry per picture
            icons += sum(struct.unpack_from("<H", blob, 4)[0] for blob in leaves(target))
        elif kind == 24:  # RT_MANIFEST: the XML text
            manifests += [" ".join(blob.decode("utf-8", "replace").split())
                          for blob in leaves(target)]
        elif kind == 16:  # RT_VERSION: UTF-16 keys, each ended by zeros and then its value
            for blob in leaves(target):
                text = blob[:len(blob) // 2 * 2].decode("utf-16-le", "replace")
                for key in sorted(KEYS):
                    at = text.find(key + "\0")
                    if at >= 0:
                        start = at + len(key)
                        while start < len(text) and text[start] == "\0":
                            start += 1
                        end = text.find("\0", start)
                        strings.append(f"{key}={text[start:end if end >= 0 else None]}")
    print(f"icons {icons}")
    for line in strings:
        print(line)
    for text in manifests:
        print(f"manifest {text}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(sys.argv[1])
