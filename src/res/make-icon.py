#!/usr/bin/env python3
"""Draws vornex.ico: a drawing sheet with a part outline and an arrow towards CGM.

Two images, 32x32 and 16x16, 16 colours each, in the Windows standard palette; optionally the
drawing at every size a Linux desktop's icon theme asks for, each drawn at its size with lines
as thick as the size allows, as PNG files, and as an SVG of the same shapes."""
import struct
import sys

PALETTE = [  # the 16 standard Windows colours, as RGB
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, GREY, SILVER, RED, BLUE, WHITE = 0, 8, 7, 9, 12, 15
CLEAR = None


THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def sheet(size):
    s = size / 32.0
    t = max(1, size // 32)  # the width of a line, in pixels
    px = [[CLEAR] * size for _ in range(size)]

    def put(x, y, c):
        if 0 <= x < size and 0 <= y < size:
            px[y][x] = c

    left, right, top, bottom = round(5 * s), round(24 * s), round(2 * s), round(29 * s)
    fold = max(2, round(6 * s))
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - left + (top + fold - y) > right - left:  # cut corner
                continue
            diagonal = (right - left) - (x - left + (top + fold - y))
            edge = (x - left < t or right - x < t or y - top < t or bottom - y < t
                    or 0 <= diagonal < t)
            put(x, y, BLACK if edge else WHITE)
    for i in range(fold + 1):  # the folded-over corner
        for j in range(i + 1):
            put(right - fold + j, top + i, SILVER if i - j >= t else BLACK)
        for k in range(t):
            put(right - fold + k, top + i, BLACK)
    put(right - fold, top + fold, BLACK)
    for x in range(right - fold, right + 1):
        for k in range(t):
            put(x, top + fold - k, BLACK)
    # a part outline: a plate with a hole, in blue
    pl, pr, pt, pb = round(8 * s), round(20 * s), round(11 * s), round(20 * s)
    for k in range(t):
        for x in range(pl, pr + 1):
            put(x, pt + k, BLUE)
            put(x, pb - k, BLUE)
        for y in range(pt, pb + 1):
            put(pl + k, y, BLUE)
            put(pr - k, y, BLUE)
    cx, cy, r = (pl + pr) / 2, (pt + pb) / 2, 2.6 * s
    for y in range(size):
        for x in range(size):
            if abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) < 0.55 * t:
                put(x, y, BLUE)
    # title block lines
    for x in range(round(8 * s), round(21 * s) + 1):
        for k in range(t):
            put(x, round(24 * s) + k, GREY)
    # a red arrow leaving the sheet, bottom right
    ax, ay = round(27 * s), round(26 * s)
    length = max(3, round(8 * s))
    width = 2 * t if size >= 32 else 1
    for i in range(length):
        for k in range(width):
            put(ax - length + 1 + i, ay + (t - 1) - k, RED)
    for i in range(max(2, round(4 * s))):
        for k in range(width):
            put(ax - i - k, ay - i, RED)
            put(ax - i - k, ay + i, RED)
    return px


def dib(px):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor_rows, and_rows = [], []
    for row in reversed(px):  # bottom-up
        nibbles = [c if c is not None else 0 for c in row]
        xor = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows.append(xor + b'\0' * (-len(xor) % 4))
        bits = 0
        mask = bytearray()
        for i, c in enumerate(row):
            bits = (bits << 1) | (1 if c is None else 0)
            if i % 8 == 7:
                mask.append(bits)
                bits = 0
        and_rows.append(bytes(mask) + b'\0' * (-len(mask) % 4))
    return header + palette + b''.join(xor_rows) + b''.join(and_rows)


def png(px):
    """The same pixels as a PNG, for desktops that take their icons in that form."""
    import zlib
    size = len(px)
    raw = b''
    for row in px:
        raw += b'\0' + b''.join(
            bytes(PALETTE[c]) + b'\xff' if c is not None else b'\0\0\0\0' for c in row)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack(
            '>I', zlib.crc32(kind + data) & 0xffffffff)
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def svg():
    """The same shapes as vectors, in the 32-pixel image's coordinates, for any other size."""
    def rgb(c):
        return '#%02x%02x%02x' % PALETTE[c]
    line = 'stroke-width="1"'
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <title>vornex</title>
  <path d="M5.5 2.5 H18.5 L24.5 8.5 V29.5 H5.5 Z" fill="{rgb(WHITE)}" stroke="{rgb(BLACK)}" {line}/>
  <path d="M18.5 2.5 V8.5 H24.5 Z" fill="{rgb(SILVER)}" stroke="{rgb(BLACK)}" {line}/>
  <rect x="8.5" y="11.5" width="12" height="9" fill="none" stroke="{rgb(BLUE)}" {line}/>
  <circle cx="14.5" cy="16" r="2.6" fill="none" stroke="{rgb(BLUE)}" {line}/>
  <path d="M8 24.5 H22" fill="none" stroke="{rgb(GREY)}" {line}/>
  <path d="M20 25 H27.5 M24 21.5 L27.5 25 L24 28.5" stroke="{rgb(RED)}" fill="none"
        stroke-width="2" stroke-linecap="square"/>
</svg>
'''


def main(path, png_dir=None):
    if png_dir:
        for size in THEME_SIZES:
            with open(f'{png_dir}/vornex-{size}.png', 'wb') as f:
                f.write(png(sheet(size)))
        with open(f'{png_dir}/vornex.svg', 'w') as f:
            f.write(svg())
    images = [dib(sheet(32)), dib(sheet(16))]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    # make-icon.py [ICO [PNG-DIRECTORY]]
    main(sys.argv[1] if len(sys.argv) > 1 else 'vornex.ico', sys.argv[2] if len(sys.argv) > 2 else None)
