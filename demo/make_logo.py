#!/usr/bin/env python3
"""Draws the demo's main-screen picture: a 96x96 24-bit BMP with a blue-to-teal
gradient, a frame and a white "Z" stroke."""
import struct
import sys

W = H = 96


def pixel(x, y):
    # Frame
    if x < 3 or y < 3 or x >= W - 3 or y >= H - 3:
        return (255, 255, 255)
    # The letter: top bar, bottom bar, diagonal.
    if 18 <= x < 78 and (18 <= y < 28 or 68 <= y < 78):
        return (255, 255, 255)
    if 28 <= y < 68:
        d = (77 - x) - (y - 18)
        if -6 <= d <= 6:
            return (255, 255, 255)
    t = y / (H - 1)
    return (int(30 + 20 * t), int(60 + 140 * t), int(200 - 40 * t))  # r, g, b


def main(out):
    row = W * 3
    pad = (4 - row % 4) % 4
    data = bytearray()
    for y in range(H - 1, -1, -1):  # bottom-up
        for x in range(W):
            r, g, b = pixel(x, y)
            data += bytes((b, g, r))
        data += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(out, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    main(sys.argv[1])
