#!/usr/bin/env python3
"""Writes crafted zip archives into the folder given, each one built byte by byte so that its
fault is exactly the one named by its file name."""
import os
import struct
import sys
import zlib

UNIX, DOS = 3, 0
LINK = 0o120777 << 16
FILE = 0o100644 << 16


class Entry:
    def __init__(self, name, data, system=UNIX, attributes=FILE, size=None, local_name=None,
                 compressed=None, crc=None):
        self.name = name.encode() if isinstance(name, str) else name
        self.local_name = self.name if local_name is None else local_name.encode()
        if compressed is None:
            packer = zlib.compressobj(6, zlib.DEFLATED, -15)
            compressed = packer.compress(data) + packer.flush()
            crc = zlib.crc32(data)
            size = len(data) if size is None else size
        self.compressed, self.crc, self.size = compressed, crc, size
        self.system, self.attributes = system, attributes


def local_header(e):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0x800, 8, 0, 0x21, e.crc, len(e.compressed),
                       e.size, len(e.local_name), 0) + e.local_name


def central_record(e, offset):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (e.system << 8) | 20, 20, 0x800, 8, 0, 0x21,
                       e.crc, len(e.compressed), e.size, len(e.name), 0, 0, 0, 0, e.attributes,
                       offset) + e.name


def end_record(count, size, offset, comment=b""):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, size, offset, len(comment)) + comment


def archive(entries, records=None, prefix=b""):
    """records: (entry index, name) pairs for the central directory; default one per entry."""
    out = bytearray(prefix)
    offsets = []
    for e in entries:
        offsets.append(len(out))
        out += local_header(e) + e.compressed
    if records is None:
        records = [(i, None) for i in range(len(entries))]
    start = len(out)
    for i, name in records:
        e = entries[i]
        if name is not None:
            e = Entry(name, b"", system=e.system, attributes=e.attributes, compressed=e.compressed,
                      crc=e.crc, size=e.size)
        out += central_record(e, offsets[i])
    return out, len(records), len(out) - start, start


def finish(parts, comment=b""):
    out, count, size, offset = parts
    return bytes(out + end_record(count, size, offset, comment))


def zeros_gib():
    """1 GiB of zeros: one MiB deflated after a full flush, whose output repeats unchanged."""
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = bytes(1 << 20)
    first = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    again = packer.compress(block) + packer.flush(zlib.Z_FULL_FLUSH)
    assert first == again
    crc = 0
    for _ in range(1024):
        crc = zlib.crc32(block, crc)
    return first * 1024 + packer.flush(), crc


def main(folder):
    plain = Entry("main.rn", b"pub fn main() {}\n")
    made = {
        "link_unix.zip": finish(archive([plain, Entry("passwd", b"/etc/passwd", attributes=LINK)])),
        "link_dos.zip": finish(archive([Entry("notes.md", b"/etc/passwd", system=DOS, attributes=LINK), plain])),
        "folder_with_data.zip": finish(archive([Entry("d/", b"hello"), plain])),
        "local_name_differs.zip": finish(archive([Entry("main.rn", b"x", local_name="evil.rn")])),
        # Two central records with different names over one local entry.
        "overlap_names.zip": finish(archive([plain], records=[(0, None), (0, "other.rn")])),
        # Three central records with the same name over one local entry.
        "overlap_same.zip": finish(archive([plain], records=[(0, None), (0, None), (0, None)])),
        "prefix_bytes.zip": finish(archive([plain], prefix=b"#!/bin/sh\nexit 0\n")),
    }
    # A real end record followed by a second one hidden in its comment.
    inner = archive([Entry("b.rn", b"second\n")])
    made["two_ends.zip"] = finish(archive([plain]), comment=finish(inner))

    compressed, crc = zeros_gib()
    zeros = lambda size: Entry("zeros.txt", b"", compressed=compressed, crc=crc, size=size)
    made["bomb_true_size.zip"] = finish(archive([zeros(1 << 30)]))
    made["bomb_false_size.zip"] = finish(archive([zeros(1000)]))

    for name, data in made.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
