"""The eight easing curves with every step rounded to binary32, as lines of
"curve t bits": t as a C hex float, the value's bits in hex."""
import math
import struct


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def mul(*xs):
    out = xs[0]
    for x in xs[1:]:
        out = f32(out * x)
    return out


def ease(kind, t):
    t = min(max(t, 0.0), 1.0)
    if kind == 0:
        return t
    if kind == 1:
        return mul(t, t, t)
    if kind == 2:
        u = f32(1.0 - t)
        return f32(1.0 - mul(u, u, u))
    if kind == 3:
        if t < 0.5:
            return mul(4.0, t, t, t)
        u = f32(2.0 - f32(2.0 * t))
        return f32(1.0 + mul(u, u, u, -0.5))
    if kind == 4:
        return mul(t, t, f32(3.0 - f32(2.0 * t)))
    if kind == 5:
        u = f32(t - 1.0)
        return f32(f32(1.0 + mul(f32(2.70158), u, u, u)) + mul(f32(1.70158), u, u))
    if kind == 6:
        e = f32(math.exp(f32(-6.0 * t)))
        c = f32(math.cos(f32(f32(14.137167) * t)))
        return f32(1.0 - f32(e * c))
    return 0.0 if t < 1.0 else 1.0


for kind in range(8):
    for i in range(101):
        t = f32(i / 100.0)
        bits = struct.unpack("<I", struct.pack("<f", ease(kind, t)))[0]
        print(kind, float.hex(t), format(bits, "x"))
