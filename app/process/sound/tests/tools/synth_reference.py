#!/usr/bin/env python3
"""The synthesized note's samples, every step rounded to float32 as the program computes it.

    synth_reference.py START_HZ END_HZ DURATION_MS ATTACK_MS RELEASE_MS WAVE

Prints one sample a line as float32 bit patterns in hex.
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def main():
    start, end = f32(float(sys.argv[1])), f32(float(sys.argv[2]))
    duration, attack, release, wave = (int(a) for a in sys.argv[3:7])
    rate = 48000
    n = min(duration * 48, 2**32 - 1)
    a_len = min(n // 2, rate * attack // 1000)
    r_len = min(n // 2, rate * release // 1000)
    phase = f32(0.0)
    state = 0x9E3779B9
    out = []
    for i in range(n):
        freq = f32(start + f32(f32(f32(i) / f32(n)) * f32(end - start)))
        if wave == 0:
            w = f32(math.sin(f32(f32(6.2831855) * phase)))
        elif wave == 1:
            w = 1.0 if phase < 0.5 else -1.0
        elif wave == 2:
            w = f32(f32(2.0 * phase) - 1.0)
        elif wave == 3:
            w = f32(1.0 - f32(4.0 * f32(abs(f32(phase - 0.5)))))
        else:
            state ^= (state << 13) & 0xFFFFFFFF
            state ^= state >> 17
            state ^= (state << 5) & 0xFFFFFFFF
            w = f32(f32(2.0 * f32(f32(state) / 4294967296.0)) - 1.0)
        a = 1.0 if i >= a_len else f32(f32(i) / f32(a_len))
        b = 1.0 if n - i >= r_len else f32(f32(n - i) / f32(r_len))
        out.append(f32(w * min(a, b)))
        phase = f32(phase + f32(freq / f32(rate)))
        phase = f32(phase - math.trunc(phase))
    for s in out:
        print(struct.pack("<f", s).hex())


if __name__ == "__main__":
    main()
