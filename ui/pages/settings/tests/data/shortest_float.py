# For each little-endian 32-bit float given as hex on a line, prints the shortest '%.{p}g'
# text that reads back to the same float.
import struct
import sys

for line in sys.stdin:
    v = struct.unpack('<f', bytes.fromhex(line.strip()))[0]
    for p in range(1, 18):
        t = '%.*g' % (p, v)
        if struct.unpack('<f', struct.pack('<f', float(t)))[0] == v:
            break
    print(t)
