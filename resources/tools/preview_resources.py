#!/usr/bin/env python3
"""Writes enlarged PNG copies of the shipped bitmaps and cursor for eyeballing.

    preview_resources.py OUTDIR [--scale N]

Reads the files under resources/ (not the drawing code), so what you see is
what the module loads. Cursor pixels that show the screen through appear as
a grey checkerboard.
"""

import argparse
import pathlib
import struct
import sys
import zlib

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from winfiles import read_bmp24, read_cursor, TRANSPARENT  # noqa: E402

RESOURCES = pathlib.Path(__file__).resolve().parent.parent


def png_bytes(rows):
    height, width = len(rows), len(rows[0])

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def enlarge(rows, factor):
    return [[p for p in row for _ in range(factor)] for row in rows for _ in range(factor)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir", type=pathlib.Path)
    parser.add_argument("--scale", type=int, default=8)
    args = parser.parse_args()
    args.outdir.mkdir(parents=True, exist_ok=True)
    for path in sorted((RESOURCES / "bitmaps").glob("*.bmp")):
        _, _, rows = read_bmp24(path.read_bytes())
        out = args.outdir / (path.stem + ".png")
        out.write_bytes(png_bytes(enlarge(rows, args.scale)))
        print(out)
    for path in sorted((RESOURCES / "cursors").glob("*.cur")):
        _, _, hot_x, hot_y, rows = read_cursor(path.read_bytes())
        shown = [[((200, 200, 200) if (x // 4 + y // 4) % 2 else (240, 240, 240)) if p is TRANSPARENT
                  else p for x, p in enumerate(row)] for y, row in enumerate(rows)]
        shown[hot_y][hot_x] = (255, 0, 255)   # the hot spot, marked in magenta
        out = args.outdir / (path.stem + ".png")
        out.write_bytes(png_bytes(enlarge(shown, args.scale)))
        print(out)


if __name__ == "__main__":
    main()
