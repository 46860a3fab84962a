#!/usr/bin/env python3
"""Prints the number of distinct colours and of non-white pixels of an
8-bit RGB or RGBA PNG file: "COLOURS INKED". Exits 2 on a file it cannot
read."""
import struct
import sys
import zlib


def pixels(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG file')
    pos, idat, head = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            head = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat.append(body)
        elif kind == b'IEND':
            break
        pos += 12 + length
    if head is None:
        raise ValueError('no header')
    width, height, depth, ctype, _, _, interlace = head
    if depth != 8 or ctype not in (2, 6) or interlace != 0:
        raise ValueError('unsupported PNG form %d/%d/%d' % (depth, ctype, interlace))
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(b''.join(idat))
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        at = y * (stride + 1)
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 255
            elif kind != 0:
                raise ValueError('bad filter %d' % kind)
        rows.append(bytes(line))
        prev = line
    for line in rows:
        for i in range(0, stride, bpp):
            yield line[i:i + 3]


def main():
    try:
        seen, inked = set(), 0
        for rgb in pixels(sys.argv[1]):
            seen.add(rgb)
            if rgb != b'\xff\xff\xff':
                inked += 1
    except (OSError, ValueError, zlib.error, struct.error) as e:
        print('png_colours: %s: %s' % (sys.argv[1], e), file=sys.stderr)
        return 2
    print(len(seen), inked)
    return 0


if __name__ == '__main__':
    sys.exit(main())
