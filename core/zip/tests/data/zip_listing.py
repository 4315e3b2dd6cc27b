#!/usr/bin/env python3
"""Lists a zip as Python's zipfile reads it, one line per entry:
name-hex sha256 size create_system mode/dos-attributes date_time flag_bits compress_type extra-hex
and last a line "ok" when every entry's CRC holds."""
import hashlib
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    for info in archive.infolist():
        data = archive.read(info)
        print(info.filename.encode("utf-8").hex(), hashlib.sha256(data).hexdigest(), len(data),
              info.create_system, f"{info.external_attr >> 16:o}/{info.external_attr & 0xFFFF:x}", "-".join(map(str, info.date_time)),
              hex(info.flag_bits), info.compress_type, info.extra.hex() or "-")
    print("ok" if archive.testzip() is None else "bad")
