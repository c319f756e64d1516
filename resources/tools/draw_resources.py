#!/usr/bin/env python3
"""Draws the module's bitmaps and cursor and writes them under resources/.

    draw_resources.py            write resources/bitmaps/*.bmp, resources/cursors/10007.cur
    draw_resources.py --check    write nothing; fail when a committed file differs

The drawing code is the source of the images: change it, run this script and
commit the script together with the files it wrote. The output is
deterministic, so running it again leaves the files byte for byte the same.
"""

import argparse
import pathlib
import sys

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from hand_cursor import HOT_SPOT, hand_pixels  # noqa: E402
from menu_strip import menu_strip  # noqa: E402
from title_icons import TITLE_ICONS  # noqa: E402
from winfiles import bmp24_bytes, cursor_bytes  # noqa: E402

RESOURCES = pathlib.Path(__file__).resolve().parent.parent

MENU_STRIP_ID = 10008
HAND_CURSOR_ID = 10007


def build():
    """All generated files as {path relative to resources/: bytes}."""
    files = {f"bitmaps/{rid}.bmp": bmp24_bytes(draw()) for rid, draw in TITLE_ICONS.items()}
    files[f"bitmaps/{MENU_STRIP_ID}.bmp"] = bmp24_bytes(menu_strip())
    files[f"cursors/{HAND_CURSOR_ID}.cur"] = cursor_bytes(hand_pixels(), *HOT_SPOT)
    return dict(sorted(files.items()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the files on disk instead of writing them")
    args = parser.parse_args()
    stale = []
    for name, data in build().items():
        path = RESOURCES / name
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        print(f"wrote {name} ({len(data)} bytes)")
    if stale:
        print("differs from the drawing code: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
