#!/usr/bin/env python3
"""SipHash-c-d as the SipHash paper describes it, checked first on the paper's SipHash-2-4
vectors (key 00..0f, messages 00 01 02 ...), then run as SipHash-1-3 under a zero key over the
hex bytes given on the command line; prints the 64-bit result in hex."""

import sys

MASK = (1 << 64) - 1


def rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def sip_round(v):
    v0, v1, v2, v3 = v
    v0 = (v0 + v1) & MASK
    v1 = rotl(v1, 13) ^ v0
    v0 = rotl(v0, 32)
    v2 = (v2 + v3) & MASK
    v3 = rotl(v3, 16) ^ v2
    v0 = (v0 + v3) & MASK
    v3 = rotl(v3, 21) ^ v0
    v2 = (v2 + v1) & MASK
    v1 = rotl(v1, 17) ^ v2
    v2 = rotl(v2, 32)
    return [v0, v1, v2, v3]


def siphash(key, message, c, d):
    k0 = int.from_bytes(key[:8], "little")
    k1 = int.from_bytes(key[8:], "little")
    v = [k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D, k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573]
    end = len(message) - len(message) % 8
    words = [int.from_bytes(message[i:i + 8], "little") for i in range(0, end, 8)]
    last = (len(message) & 0xFF) << 56 | int.from_bytes(message[end:], "little")
    for m in words + [last]:
        v[3] ^= m
        for _ in range(c):
            v = sip_round(v)
        v[0] ^= m
    v[2] ^= 0xFF
    for _ in range(d):
        v = sip_round(v)
    return v[0] ^ v[1] ^ v[2] ^ v[3]


def main():
    key = bytes(range(16))
    published = {0: 0x726FDB47DD0E0E31, 1: 0x74F839C593DC67FD, 15: 0xA129CA6149BE45E5}
    for length, expected in published.items():
        if siphash(key, bytes(range(length)), 2, 4) != expected:
            print(f"SipHash-2-4 vector {length} is wrong", file=sys.stderr)
            return 1
    print(f"{siphash(bytes(16), bytes.fromhex(sys.argv[1]), 1, 3):016x}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
