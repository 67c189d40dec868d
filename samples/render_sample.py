#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Renders Kestrix's sample picture, a lake below mountains at dusk, as a PPM on stdout.

The committed sample.jpg was made once with:
    python3 samples/render_sample.py | cjpeg -quality 88 -optimize > samples/sample.jpg
"""
import math
import random
import sys

WIDTH, HEIGHT = 640, 426
random.seed(1991)

# Smooth value noise from a lattice of random values, several octaves.
LATTICE = [[random.random() for _ in range(257)] for _ in range(257)]


def smooth_noise(x, y):
    xi, yi = int(x) & 255, int(y) & 255
    fx, fy = x - math.floor(x), y - math.floor(y)
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = LATTICE[yi][xi] + (LATTICE[yi][xi + 1] - LATTICE[yi][xi]) * fx
    b = LATTICE[yi + 1][xi] + (LATTICE[yi + 1][xi + 1] - LATTICE[yi + 1][xi]) * fx
    return a + (b - a) * fy


def fractal(x, y, octaves=5):
    total, amplitude, frequency = 0.0, 0.5, 1.0
    for _ in range(octaves):
        total += amplitude * smooth_noise(x * frequency, y * frequency)
        amplitude *= 0.5
        frequency *= 2.03
    return total


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


HORIZON = int(HEIGHT * 0.62)
SUN = (WIDTH * 0.68, HEIGHT * 0.36, 26.0)


def ridge(x, scale, height, base, seed):
    return base - height * fractal(x / scale + seed, seed, 6)


def sky(x, y):
    t = y / HORIZON
    colour = mix((40, 70, 140), (250, 170, 110), t ** 1.6)
    d = math.hypot(x - SUN[0], y - SUN[1])
    glow = math.exp(-d / 90.0)
    colour = mix(colour, (255, 230, 170), glow * 0.8)
    if d < SUN[2]:
        colour = mix(colour, (255, 248, 220), min(1.0, (SUN[2] - d) / 3.0))
    cloud = fractal(x / 90.0, y / 30.0) - 0.45
    if cloud > 0:
        colour = mix(colour, (235, 190, 175), min(0.75, cloud * 2.2) * (1 - t * 0.5))
    return colour


def land(x, y):
    far = ridge(x, 160.0, 120.0, HORIZON - 10, 3.0)
    near = ridge(x, 90.0, 80.0, HORIZON + 5, 11.0)
    if y >= near:
        shade = fractal(x / 12.0, y / 12.0)
        return mix((30, 50, 28), (70, 90, 45), shade)
    if y >= far:
        haze = (y - far) / max(1.0, HORIZON - far)
        rock = fractal(x / 25.0, y / 25.0)
        return mix(mix((95, 85, 110), (120, 105, 120), rock), (190, 150, 140), 0.35 * (1 - haze))
    return None


def scene(x, y):
    if y < HORIZON + 40:
        colour = land(x, y)
        if colour is not None:
            return colour
        if y < HORIZON:
            return sky(x, y)
    # The lake mirrors what lies above the waterline, rippled and darkened.
    depth = y - HORIZON
    ripple = 3.0 * math.sin(y * 0.9 + 2.0 * fractal(x / 40.0, y / 6.0))
    mirror_y = max(0, HORIZON - depth * 0.9 - 1)
    above = land(x + ripple, mirror_y) or sky(x + ripple, mirror_y)
    reflected = mix(above, (20, 40, 70), min(0.8, 0.25 + depth / 260.0))
    sparkle = fractal(x / 3.0, y / 1.5)
    if abs(x - SUN[0]) < 40 - depth * 0.15 and sparkle > 0.62:
        reflected = mix(reflected, (255, 225, 180), 0.6)
    return reflected


def main():
    out = sys.stdout.buffer
    out.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
    row = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            r, g, b = scene(x, y)
            grain = random.uniform(-4, 4)
            row += bytes(max(0, min(255, int(c + grain))) for c in (r, g, b))
    out.write(row)


if __name__ == "__main__":
    main()
