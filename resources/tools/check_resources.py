#!/usr/bin/env python3
"""Checks the committed resources: exits 1 and names each fault it finds.

- every bitmap and the cursor parses with the layout the module loads
  (24-bit uncompressed BMP; one-image monochrome cursor) at its fixed size;
- the committed image files are exactly what the drawing code produces;
- a few facts of the pictures that a careless edit would break;
- both dialog templates follow the template format of resources/README.md.
"""

import argparse
import json
import pathlib
import sys

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import draw_resources  # noqa: E402
from winfiles import read_bmp24, read_cursor, TRANSPARENT  # noqa: E402

RESOURCES = pathlib.Path(__file__).resolve().parent.parent

TITLE_ICON_IDS = (10002, 10003, 10004, 10005, 10006, 10009, 10010)
TITLE_ICON_SIZE = (39, 33)
MENU_STRIP_SIZE = (713, 21)
CURSOR_SIZE = (32, 32)
CURSOR_HOT_SPOT = (5, 1)
TEMPLATE_IDS = (10000, 10001)

WHITE, BLACK, RED = (255, 255, 255), (0, 0, 0), (255, 0, 0)

DIALOG_STYLES = {"modalframe", "caption", "sysmenu"}
COMMON_STYLES = {"tabstop", "group"}
CLASS_STYLES = {
    "BUTTON": {"pushbutton", "defpushbutton", "autocheckbox"},
    "EDIT": {"border", "readonly", "autohscroll", "number"},
    "STATIC": {"notify", "frame", "etchedhorz"},
    "COMBOBOX": {"dropdownlist", "vscroll"},
    "SysTreeView32": {"hasbuttons", "haslines", "linesatroot", "border"},
}
# Each of these classes takes exactly one kind style; STATIC takes at most one.
KIND_STYLES = {
    "BUTTON": {"pushbutton", "defpushbutton", "autocheckbox"},
    "COMBOBOX": {"dropdownlist"},
}
STATIC_KINDS = {"frame", "etchedhorz"}
TEMPLATE_KEYS = {"format", "id", "size", "caption", "style", "font", "controls"}
CONTROL_KEYS = {"id", "class", "text", "rect", "style"}


class Faults:
    def __init__(self):
        self.found = []
        self.checked = 0

    def check(self, ok, message):
        self.checked += 1
        if not ok:
            self.found.append(message)
        return ok


def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def is_string_list(value):
    return isinstance(value, list) and all(isinstance(v, str) for v in value)


def check_images(f):
    generated = draw_resources.build()
    for name, data in generated.items():
        path = RESOURCES / name
        f.check(path.exists() and path.read_bytes() == data,
                f"{name}: missing or not what draw_resources.py draws (run it and commit)")

    bitmaps = {}
    for rid in TITLE_ICON_IDS + (draw_resources.MENU_STRIP_ID,):
        name = f"bitmaps/{rid}.bmp"
        try:
            width, height, rows = read_bmp24((RESOURCES / name).read_bytes())
        except (OSError, ValueError) as error:
            f.check(False, f"{name}: {error}")
            continue
        expected = MENU_STRIP_SIZE if rid == draw_resources.MENU_STRIP_ID else TITLE_ICON_SIZE
        if f.check((width, height) == expected, f"{name}: {width} x {height}, expected {expected}"):
            bitmaps[rid] = rows

    for rid in TITLE_ICON_IDS:
        rows = bitmaps.get(rid)
        if rows:
            corners = {rows[0][0], rows[0][-1], rows[-1][0], rows[-1][-1]}
            f.check(corners == {WHITE}, f"bitmaps/{rid}.bmp: background is not white at the corners")
    if 10006 in bitmaps:
        check_stock_limit_icon(f, bitmaps[10006])
    if draw_resources.MENU_STRIP_ID in bitmaps:
        check_menu_strip(f, bitmaps[draw_resources.MENU_STRIP_ID])

    name = f"cursors/{draw_resources.HAND_CURSOR_ID}.cur"
    try:
        width, height, hot_x, hot_y, rows = read_cursor((RESOURCES / name).read_bytes())
    except (OSError, ValueError) as error:
        f.check(False, f"{name}: {error}")
        return
    f.check((width, height) == CURSOR_SIZE, f"{name}: {width} x {height}, expected 32 x 32")
    f.check((hot_x, hot_y) == CURSOR_HOT_SPOT, f"{name}: hot spot {(hot_x, hot_y)}, expected (5, 1)")
    if (width, height) == CURSOR_SIZE:
        check_hand(f, name, rows, hot_x, hot_y)


def check_stock_limit_icon(f, rows):
    """Blue arrows, one up and one down, strictly between two full-width bars."""
    def is_blue(p):
        return p[2] >= 128 and p[2] > p[0] + 64 and p[2] > p[1] + 64

    def is_bar_row(row):
        return sum(1 for p in row if p != WHITE and not is_blue(p)) >= len(row) * 3 // 4

    bars = [y for y, row in enumerate(rows) if is_bar_row(row)]
    blue = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if is_blue(p)]
    if not f.check(bars and blue, "bitmaps/10006.bmp: needs two bars and blue arrows"):
        return
    upper = [y for y in bars if y < len(rows) // 2]
    lower = [y for y in bars if y >= len(rows) // 2]
    f.check(upper and lower, "bitmaps/10006.bmp: needs an upper and a lower bar")
    if upper and lower:
        f.check(all(max(upper) < y < min(lower) for _, y in blue),
                "bitmaps/10006.bmp: blue outside the space between the bars")
    # The left arrow narrows toward the top, the right one toward the bottom.
    mid = len(rows[0]) // 2
    for side, pixels in (("up", [p for p in blue if p[0] < mid]), ("down", [p for p in blue if p[0] >= mid])):
        if not f.check(pixels, f"bitmaps/10006.bmp: no {side} arrow"):
            continue
        ys = [y for _, y in pixels]
        top, bottom = min(ys), max(ys)
        width_at = {y: sum(1 for _, yy in pixels if yy == y) for y in (top, bottom)}
        narrow_end = top if side == "up" else bottom
        wide_end = bottom if side == "up" else top
        f.check(width_at[narrow_end] < width_at[wide_end],
                f"bitmaps/10006.bmp: the {side} arrow does not point {side}")


def check_menu_strip(f, rows):
    """Cell backgrounds: white, then black, then red groups of 21-pixel cells."""
    seen = []
    for left in range(0, MENU_STRIP_SIZE[0], 21):
        right = min(left + 20, MENU_STRIP_SIZE[0] - 1)
        corners = {rows[0][left], rows[0][right], rows[-1][left], rows[-1][right]}
        if f.check(len(corners) == 1 and corners <= {WHITE, BLACK, RED},
                   f"bitmaps/10008.bmp: cell at x {left} has no plain white, black or red corners"):
            colour = corners.pop()
            if not seen or seen[-1] != colour:
                seen.append(colour)
        icon = {p for row in rows for p in row[left:right + 1]}
        f.check(len(icon) > 2, f"bitmaps/10008.bmp: cell at x {left} holds no icon")
    f.check(seen == [WHITE, BLACK, RED], f"bitmaps/10008.bmp: cell backgrounds run {seen}")


def check_hand(f, name, rows, hot_x, hot_y):
    def at(x, y):
        return rows[y][x] if 0 <= x < 32 and 0 <= y < 32 else TRANSPARENT

    f.check(at(hot_x, hot_y) is not TRANSPARENT, f"{name}: the hot spot is not on the hand")
    hand = [(x, y) for y in range(32) for x in range(32) if at(x, y) is not TRANSPARENT]
    f.check(min(y for _, y in hand) >= hot_y - 1,
            f"{name}: the hand reaches above the finger tip")
    white = [(x, y) for x, y in hand if at(x, y) == WHITE]
    f.check(len(white) > 100, f"{name}: the hand has hardly any white")
    open_edges = [(x, y) for x, y in white
                  if any(at(x + dx, y + dy) is TRANSPARENT
                         for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
    f.check(not open_edges, f"{name}: white touches the transparent area at {open_edges[:3]}")


def check_template(f, rid):
    name = f"dialogs/{rid}.json"
    try:
        template = json.loads((RESOURCES / name).read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        f.check(False, f"{name}: {error}")
        return
    if not f.check(isinstance(template, dict) and set(template) == TEMPLATE_KEYS,
                   f"{name}: top-level keys must be exactly {sorted(TEMPLATE_KEYS)}"):
        return
    f.check(template["format"] == 1 and is_int(template["format"]), f"{name}: format must be 1")
    f.check(template["id"] == rid and is_int(template["id"]), f"{name}: id must be {rid}")
    size = template["size"]
    f.check(isinstance(size, list) and len(size) == 2 and all(is_int(v) and v > 0 for v in size),
            f"{name}: size must be [width, height], positive integers")
    f.check(isinstance(template["caption"], str), f"{name}: caption must be a string")
    style = template["style"]
    f.check(is_string_list(style) and set(style) <= DIALOG_STYLES and len(set(style)) == len(style),
            f"{name}: dialog style {style} must be distinct names from {sorted(DIALOG_STYLES)}")
    font = template["font"]
    f.check(isinstance(font, dict) and set(font) == {"face", "points"}
            and isinstance(font.get("face"), str) and font["face"]
            and is_int(font.get("points")) and font["points"] > 0,
            f"{name}: font must be {{\"face\": non-empty string, \"points\": positive integer}}")
    controls = template["controls"]
    if not f.check(isinstance(controls, list) and controls, f"{name}: controls must be a non-empty list"):
        return
    ids = []
    default_buttons = 0
    for index, control in enumerate(controls):
        where = f"{name}: control {index}"
        if not f.check(isinstance(control, dict), f"{where}: must be an object"):
            continue
        cls = control.get("class")
        keys = CONTROL_KEYS | ({"items"} if cls == "COMBOBOX" else set())
        if not f.check(set(control) == keys, f"{where}: keys must be exactly {sorted(keys)}"):
            continue
        where = f"{name}: control {index} (id {control['id']})"
        f.check(is_int(control["id"]) and (control["id"] == -1 or 1 <= control["id"] <= 0xFFFF),
                f"{where}: id must be -1 or 1 to 65535")
        if control["id"] != -1:
            ids.append(control["id"])
        if not f.check(cls in CLASS_STYLES, f"{where}: unknown class {cls!r}"):
            continue
        f.check(isinstance(control["text"], str), f"{where}: text must be a string")
        rect = control["rect"]
        f.check(isinstance(rect, list) and len(rect) == 4 and all(is_int(v) for v in rect)
                and rect[2] > 0 and rect[3] > 0,
                f"{where}: rect must be [x, y, width, height], integers, positive size")
        styles = control["style"]
        if not f.check(is_string_list(styles) and len(set(styles)) == len(styles),
                       f"{where}: style must be a list of distinct names"):
            continue
        allowed = CLASS_STYLES[cls] | COMMON_STYLES
        f.check(set(styles) <= allowed, f"{where}: {sorted(set(styles) - allowed)} not allowed on {cls}")
        if cls in KIND_STYLES:
            f.check(len(set(styles) & KIND_STYLES[cls]) == 1,
                    f"{where}: needs exactly one of {sorted(KIND_STYLES[cls])}")
        if cls == "STATIC":
            kinds = set(styles) & STATIC_KINDS
            f.check(len(kinds) <= 1, f"{where}: frame and etchedhorz exclude each other")
            f.check(not kinds or control["text"] == "", f"{where}: a frame or line has no text")
            f.check("tabstop" not in styles, f"{where}: a static is never a tab stop")
        else:
            f.check("tabstop" in styles, f"{where}: {cls} controls of these dialogs are tab stops")
        if cls == "COMBOBOX":
            f.check(is_string_list(control["items"]) and control["items"],
                    f"{where}: items must be a non-empty list of strings")
        default_buttons += "defpushbutton" in styles
    f.check(len(ids) == len(set(ids)), f"{name}: control ids repeat: {sorted(ids)}")
    f.check(default_buttons <= 1, f"{name}: more than one default push button")


def main():
    global RESOURCES
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=pathlib.Path, default=RESOURCES,
                        help="resources folder to check (default: the one holding this script)")
    RESOURCES = parser.parse_args().root
    f = Faults()
    check_images(f)
    for rid in TEMPLATE_IDS:
        check_template(f, rid)
    for message in f.found:
        print(message, file=sys.stderr)
    print(f"check_resources: {f.checked - len(f.found)} of {f.checked} checks hold")
    return 1 if f.found else 0


if __name__ == "__main__":
    sys.exit(main())
