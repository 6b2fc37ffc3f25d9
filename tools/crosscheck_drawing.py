#!/usr/bin/env python3
"""An independent rewrite of the whole drawing, to check the pinned page digests.

Every stored value is a numpy float32, everything between two stores a numpy
longdouble (the x87 80-bit format on x86-64 Linux), in the same order and with
the same rounding points as the C++ logic; the world-to-pixel mapping likewise.
Prints the cross-section count and, for pages 1 to 6, the FNV-1a digest and the
number of lit pixels. Needs python3-numpy (not a build dependency).
"""
import struct

import numpy as np

L = np.longdouble
f32 = np.float32
PI = np.frombuffer(struct.pack('<I', 0x40490F4F), dtype=np.float32)[0]
assert np.finfo(L).nmant == 63
def store(v): return f32(v)
pages = np.zeros((8, 200, 320), dtype=np.uint8)
active = 1
cursor = f32(0)
scale_x = 319.0 / 600.0   # double
scale_y = 199.0 / 399.0
def plot(x, y):
    c = np.rint((L(x) - L(0.0)) * L(scale_x))
    r = -np.rint((L(y) - L(400.0)) * L(scale_y))
    if not (c >= 0 and c <= 319 and r >= 0 and r <= 199): return
    pages[active, int(r), int(c)] = 9
axes = [(-300,200,300,200),(900,200,300,200),(300,200,300,800),(300,200,300,-600)]
count = 0
for sx, sy, ex, ey in axes:
    sx, sy, ex, ey = map(f32, (sx, sy, ex, ey))
    dx = store(L(ex) - L(sx)); dy = store(L(ey) - L(sy))
    length = store(np.sqrt(L(dx)*L(dx) + L(dy)*L(dy)))
    if dx != 0:
        h = store(np.arctan(L(dy) / L(dx)))
        if dx < 0: h = store(L(PI) + L(h))
        if h < 0: h = store(L(2) * L(PI) + L(h))
    else:
        h = store(L(PI) / L(2))
        if dy < 0: h = store(L(PI) / L(2) + L(PI))
    ap = f32(1)
    while True:
        hw = store(np.sin(L(ap) * L(PI) / L(length)) * L(f32(200)))
        sp = store(L(hw) / L(f32(4)))
        for side in (L(h) - L(PI) / L(2), L(PI) / L(2) + L(h)):
            off = f32(0)
            for _ in range(4):
                x = store((np.cos(L(h)) * L(ap) + L(sx)) + np.cos(side) * L(off))
                y = store((np.sin(L(h)) * L(ap) + L(sy)) + np.sin(side) * L(off))
                plot(x, y)
                off = store(L(off) + L(sp))
        p = int(np.rint(cursor))
        active = p
        pages[0] = pages[p]
        cursor = store(L(cursor) + L(1))
        if cursor > f32(6): cursor = f32(1)
        count += 1
        sa = store(L(ap) * L(PI) / L(length))
        ap = store((np.abs(np.sin(L(sa))) * L(f32(2)) + L(ap)) + L(f32(2)) / L(10))
        if not (ap < length): break
print('cross-sections', count)
def fnv(b):
    h = 0xcbf29ce484222325
    for v in b:
        h ^= int(v); h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h
for k in range(1, 7):
    print(k, hex(fnv(pages[k].tobytes())), int((pages[k] != 0).sum()))
