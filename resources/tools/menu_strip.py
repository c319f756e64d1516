"""The 713 x 21 menu icon strip.

33 cells of 21 x 21 pixels and a last cell of 20 x 21, one icon each, in three
groups by background: file and edit commands on white, goods and stock on
black, reports and system on red. Outlines and accent colours follow the
background so every icon stays readable on its cell.
"""

from dataclasses import dataclass

from raster import (Canvas, WHITE, BLACK, RED, rect, hline, vline, line, polyline,
                    polygon, ellipse, circle, stroke, border, arc, shift,
                    triangle_up, triangle_down, triangle_left, triangle_right)

WIDTH, HEIGHT = 713, 21
CELL = 21


@dataclass(frozen=True)
class Palette:
    background: tuple
    ink: tuple          # outlines
    paper: tuple        # sheets, envelopes
    accent: tuple       # warning colour that stands out on the background


ON_WHITE = Palette(WHITE, BLACK, WHITE, (220, 0, 0))
ON_BLACK = Palette(BLACK, (230, 230, 230), WHITE, (255, 64, 64))
ON_RED = Palette(RED, BLACK, WHITE, (255, 230, 0))

YELLOW = (255, 214, 60)
FOLDER_INK = (150, 100, 0)
BLUE = (40, 90, 200)
DARK_BLUE = (0, 40, 130)
GREEN = (0, 170, 60)
GREY = (160, 160, 160)
DARK_GREY = (96, 96, 96)
BROWN = (200, 140, 70)
GOLD = (240, 190, 40)
SKIN = (250, 214, 170)


def page(c, p, x0, y0, x1, y1, fold=4, lines=True):
    """A sheet with a folded top-right corner; corners inclusive."""
    sheet = polygon([(x0, y0), (x1 + 1 - fold, y0), (x1 + 1, y0 + fold),
                     (x1 + 1, y1 + 1), (x0, y1 + 1)])
    c.shape(sheet, p.paper, p.ink)
    c.fill(line(x1 - fold + 1, y0, x1 - fold + 1, y0 + fold - 1)
           | line(x1 - fold + 1, y0 + fold - 1, x1, y0 + fold - 1), p.ink)
    if lines:
        for y in range(y0 + fold + 2, y1 - 1, 2):
            c.fill(hline(x0 + 2, x1 - 2, y), GREY)


def folder(c, x0, y0, x1, y1, body=YELLOW, ink=FOLDER_INK):
    tab = rect(x0, y0, x0 + (x1 - x0) // 2, y0 + 2)
    front = rect(x0, y0 + 2, x1, y1)
    c.shape(tab | front, body, ink)


def carton(c, p, x0, y0, x1, y1):
    box = rect(x0, y0, x1, y1)
    c.shape(box, BROWN, p.ink)
    c.fill(hline(x0 + 1, x1 - 1, y0 + 3), (150, 96, 40))
    c.fill(rect((x0 + x1) // 2 - 1, y0 + 1, (x0 + x1) // 2 + 1, y0 + 3), (250, 232, 180))


def magnifier_glass(c, p, cx, cy, r, handle_to):
    hx, hy = handle_to
    c.fill(stroke(cx + r * 0.6, cy + r * 0.6, hx, hy, 3), (110, 70, 30))
    lens = circle(cx, cy, r)
    c.shape(lens, (200, 230, 255), p.ink)
    c.fill(border(circle(cx, cy, r - 1)), DARK_GREY)


# ---- white group: file and edit ----------------------------------------

def new_document(c, p):
    page(c, p, 4, 2, 16, 18)
    c.fill(rect(3, 2, 5, 4) | {(4, 1), (4, 5), (2, 3), (6, 3)}, YELLOW)


def open_folder(c, p):
    folder(c, 2, 4, 16, 17)
    front = polygon([(5, 9), (20, 9), (17, 18), (2, 18)])
    c.shape(front, (255, 236, 140), FOLDER_INK)


def save_disk(c, p):
    disk = polygon([(3, 3), (17, 3), (18, 4), (18, 18), (3, 18)])
    c.shape(disk, BLUE, p.ink)
    c.shape(rect(6, 3, 15, 8), (220, 220, 220), p.ink)
    c.fill(rect(12, 4, 13, 7), DARK_GREY)
    c.shape(rect(5, 11, 16, 18), p.paper, p.ink)
    c.fill(hline(7, 14, 13) | hline(7, 14, 15), GREY)


def printer(c, p):
    c.shape(rect(6, 2, 14, 8), p.paper, p.ink)
    c.shape(rect(2, 8, 18, 15), (200, 200, 200), p.ink)
    c.fill(hline(3, 17, 9), WHITE)
    c.fill({(16, 11), (15, 11)}, GREEN)
    c.shape(rect(6, 13, 14, 18), p.paper, p.ink)
    c.fill(hline(8, 12, 15) | hline(8, 12, 17), GREY)


def print_preview(c, p):
    page(c, p, 3, 2, 14, 17, lines=True)
    magnifier_glass(c, p, 13.5, 12.5, 4.5, (19, 19))


def cut(c, p):
    blade = (200, 200, 210)
    c.fill(stroke(6, 2, 13, 14, 2) | stroke(15, 2, 8, 14, 2), blade)
    c.outline(stroke(6, 2, 13, 14, 2), p.ink)
    c.outline(stroke(15, 2, 8, 14, 2), p.ink)
    for cx in (6.5, 14.5):
        ring = circle(cx, 15.5, 3.5)
        c.fill(ring - circle(cx, 15.5, 1.5), p.accent)
        c.outline(ring, p.ink)
    c.put(10, 9, p.ink)


def copy(c, p):
    page(c, p, 2, 2, 12, 14, fold=3)
    page(c, p, 8, 6, 18, 18, fold=3)


def paste(c, p):
    c.shape(rect(3, 3, 15, 18), BROWN, p.ink)
    c.shape(rect(6, 2, 12, 5), GREY, p.ink)
    page(c, p, 8, 8, 18, 19, fold=3)


def curved_arrow(c, p, colour, leftwards):
    """A half ring over the top ending in a head that points down."""
    band = arc(10.5, 12.5, 7.5, 3, 0, 180)
    near, far = (rect(3, 12, 5, 13), rect(15, 12, 17, 13))
    if not leftwards:
        near, far = far, near
    head = triangle_down(4 if leftwards else 16, 18, 5)
    c.fill(band | near | far | head, colour)
    c.outline(band | near | far | head, p.ink)


def undo(c, p):
    curved_arrow(c, p, BLUE, leftwards=True)


def redo(c, p):
    curved_arrow(c, p, BLUE, leftwards=False)


def delete(c, p):
    cross = stroke(4, 4, 17, 17, 3.5) | stroke(17, 4, 4, 17, 3.5)
    c.shape(cross, p.accent, p.ink)


# ---- black group: goods and stock --------------------------------------

def find(c, p):
    magnifier_glass(c, p, 8.5, 8.5, 6.5, (18, 18))


def goods_box(c, p):
    top = polygon([(2, 7), (10.5, 3), (19, 7), (10.5, 11)])
    left = polygon([(2, 7), (10.5, 11), (10.5, 19), (2, 15)])
    right = polygon([(10.5, 11), (19, 7), (19, 15), (10.5, 19)])
    c.fill(top, (236, 196, 136))
    c.fill(left, (210, 156, 92))
    c.fill(right, (178, 120, 60))
    c.outline(top | left | right, p.ink)
    c.fill(vline(10, 11, 18), p.ink)


def truck(c, p):
    c.shape(rect(1, 4, 12, 14), BROWN, p.ink)
    cab = polygon([(13, 7), (17, 7), (20, 11), (20, 15), (13, 15)])
    c.shape(cab, BLUE, p.ink)
    c.fill(polygon([(15, 8), (17, 8), (19, 11), (15, 11)]), (200, 230, 255))
    c.fill(hline(1, 19, 15), p.ink)
    for cx in (5.5, 16.5):
        wheel = circle(cx, 16.5, 2.5)
        c.shape(wheel, DARK_GREY, p.ink)


def warehouse(c, p):
    roof = polygon([(1, 10), (10.5, 2), (20, 10)])
    c.shape(roof, (190, 60, 40), p.ink)
    c.shape(rect(3, 10, 17, 18), (220, 210, 180), p.ink)
    c.shape(rect(7, 12, 13, 18), DARK_GREY, p.ink)
    for y in (14, 16):
        c.fill(hline(8, 12, y), GREY)


def stock_arrow_box(c, p, upwards):
    carton(c, p, 3, 10, 17, 18)
    colour = (255, 160, 0) if upwards else GREEN
    shaft = rect(9, 5 if upwards else 1, 11, 8 if upwards else 4)
    head = triangle_up(10, 1, 4) if upwards else triangle_down(10, 8, 4)
    c.shape(shaft | head, colour, p.ink)


def stock_in(c, p):
    stock_arrow_box(c, p, upwards=False)


def stock_out(c, p):
    stock_arrow_box(c, p, upwards=True)


def cart(c, p):
    basket = polygon([(4, 5), (19, 5), (17, 12), (6, 12)])
    c.shape(basket, (200, 200, 210), p.ink)
    c.fill(vline(9, 6, 11) | vline(13, 6, 11), GREY)
    c.fill(polyline([(1, 2), (3, 2), (6, 14), (17, 14)]), p.ink)
    for cx in (7.5, 15.5):
        c.shape(circle(cx, 17.5, 1.8), DARK_GREY, p.ink)


def price_tag(c, p):
    tag = polygon([(2, 10), (10, 2), (19, 2), (19, 11), (11, 19)])
    c.shape(tag, GOLD, p.ink)
    c.shape(circle(15.5, 5.5, 1.6), p.background, p.ink)
    c.fill(line(8, 12, 12, 8) | line(10, 14, 14, 10), (150, 100, 0))


def coins(c, p):
    for i, y in enumerate((15.5, 12.5, 9.5, 6.5)):
        coin = ellipse(9.5 if i % 2 else 10.5, y, 7, 3)
        c.shape(coin, GOLD, (150, 100, 0))
    c.fill(hline(8, 12, 6), (255, 240, 160))


def calculator(c, p):
    c.shape(rect(4, 1, 16, 19), (80, 80, 90), p.ink)
    c.shape(rect(6, 3, 14, 6), (180, 220, 160), DARK_GREY)
    for row in range(4):
        for col in range(3):
            x, y = 6 + col * 3, 8 + row * 3
            c.fill(rect(x, y, x + 1, y + 1), p.accent if (row, col) == (3, 2) else (230, 230, 230))


def calendar(c, p):
    c.shape(rect(2, 3, 18, 18), p.paper, p.ink)
    c.fill(rect(3, 4, 17, 7), p.accent)
    for x in (6, 14):
        c.fill(vline(x, 1, 5), p.ink)
    for row in range(3):
        for col in range(4):
            c.fill(rect(4 + col * 4, 9 + row * 3, 5 + col * 4, 10 + row * 3), GREY)
    c.fill(rect(8, 12, 9, 13), BLUE)


# ---- red group: reports and system -------------------------------------

def bar_chart(c, p):
    c.fill(vline(2, 2, 18) | hline(2, 19, 18), p.ink)
    for x, top, colour in ((4, 10, BLUE), (8, 5, GREEN), (12, 12, YELLOW), (16, 7, (120, 60, 200))):
        c.shape(rect(x, top, x + 2, 17), colour, p.ink)


def pie_chart(c, p):
    pie = circle(10.5, 10.5, 8.5)
    c.fill(pie, BLUE)
    c.fill(pie & polygon([(10.5, 10.5), (10.5, -2), (23, -2), (23, 14)]), YELLOW)
    c.fill(pie & polygon([(10.5, 10.5), (23, 14), (23, 23), (4, 23)]), GREEN)
    c.outline(pie, p.ink)
    c.fill(line(10, 2, 10, 10) | line(10, 10, 18, 13) | line(10, 10, 5, 18), p.ink)


def line_chart(c, p):
    c.shape(rect(2, 2, 18, 18), p.paper, p.ink)
    for y in (6, 10, 14):
        c.fill({(x, y) for x in range(3, 18) if x % 2}, GREY)
    trend = polyline([(4, 15), (8, 10), (11, 12), (16, 5)])
    c.fill(trend | shift(trend, 0, 1), BLUE)


def gear(c, p):
    teeth = set()
    for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
        teeth |= rect(9 + dx * 7, 9 + dy * 7, 11 + dx * 7, 11 + dy * 7)
    teeth |= stroke(4, 4, 17, 17, 3) | stroke(17, 4, 4, 17, 3)
    wheel = circle(10.5, 10.5, 6.5) | (teeth & circle(10.5, 10.5, 9.5))
    c.shape(wheel, (190, 190, 200), p.ink)
    c.shape(circle(10.5, 10.5, 2.5), p.background, p.ink)


def key(c, p):
    bow = circle(6.5, 6.5, 5)
    shaft = stroke(9, 9, 18, 18, 3)
    bits = stroke(13, 16, 15, 14, 3) | stroke(16, 19, 18, 17, 3)
    c.shape(bow | shaft | bits, GOLD, p.ink)
    c.shape(circle(5.5, 5.5, 1.6), p.background, p.ink)


def user(c, p):
    shoulders = polygon([(3, 20), (3, 16), (6, 13), (15, 13), (18, 16), (18, 20)])
    c.shape(shoulders, BLUE, p.ink)
    head = circle(10.5, 7.5, 4.5)
    c.shape(head, SKIN, p.ink)
    c.fill(head & rect(6, 3, 15, 5), (90, 60, 30))
    c.outline(head, p.ink)


def lock(c, p):
    shackle = arc(10.5, 8.5, 5, 2, 0, 180) | rect(6, 8, 7, 10) | rect(14, 8, 15, 10)
    c.shape(shackle, (200, 200, 210), p.ink)
    c.shape(rect(4, 10, 17, 19), GOLD, p.ink)
    c.fill(rect(10, 13, 11, 16), p.ink)


def database(c, p):
    body = ellipse(10.5, 5, 7, 2.5) | rect(4, 5, 16, 15) | ellipse(10.5, 15, 7, 2.5)
    c.fill(body, (80, 130, 205))
    lid = ellipse(10.5, 5, 7, 2.5)
    c.fill(lid, (170, 205, 245))
    c.outline(lid, DARK_BLUE)
    band = border(ellipse(10.5, 10, 7, 2.5))
    c.fill({(x, y) for x, y in band if y >= 10}, DARK_BLUE)
    c.outline(body, p.ink)


def refresh(c, p):
    upper = arc(10.5, 10.5, 8, 3, 30, 170)
    lower = arc(10.5, 10.5, 8, 3, 210, 350)
    heads = triangle_down(17, 13, 4) | triangle_up(4, 8, 4)
    c.fill(upper | lower | heads, GREEN)
    c.outline(upper | lower | heads, p.ink)


def help_mark(c, p):
    disc = circle(10.5, 10.5, 8.5)
    c.shape(disc, BLUE, p.ink)
    c.fill(arc(10.5, 8, 3.5, 2, -60, 180) | rect(10, 10, 11, 12) | rect(10, 14, 11, 15), WHITE)


def exit_door(c, p):
    c.shape(rect(3, 2, 12, 19), (150, 90, 40), p.ink)
    c.fill({(10, 11), (10, 10)}, GOLD)
    arrow = rect(11, 9, 16, 11) | triangle_right(19, 10, 4)
    c.shape(arrow, GREEN, p.ink)


def mail(c, p):
    envelope = rect(1, 5, 18, 16)
    c.shape(envelope, p.paper, p.ink)
    c.fill(line(1, 5, 9, 11) | line(10, 11, 18, 5), p.ink)
    c.fill(line(1, 16, 7, 10) | line(12, 10, 18, 16), GREY)


ICONS = [
    (ON_WHITE, [new_document, open_folder, save_disk, printer, print_preview, cut,
                copy, paste, undo, redo, delete]),
    (ON_BLACK, [find, goods_box, truck, warehouse, stock_in, stock_out, cart,
                price_tag, coins, calculator, calendar]),
    (ON_RED, [bar_chart, pie_chart, line_chart, gear, key, user, lock, database,
              refresh, help_mark, exit_door, mail]),
]


def menu_strip():
    strip = Canvas(WIDTH, HEIGHT)
    left = 0
    for palette, icons in ICONS:
        for draw in icons:
            width = min(CELL, WIDTH - left)
            cell = Canvas(width, HEIGHT, palette.background)
            draw(cell, palette)
            strip.blit(cell, left, 0)
            left += width
    if left != WIDTH:
        raise ValueError(f"menu cells cover {left} of {WIDTH} pixels")
    return strip


def icon_names():
    """Names of the icons, left to right, with their cell's left edge."""
    names, left = [], 0
    for palette, icons in ICONS:
        for draw in icons:
            names.append((left, draw.__name__, palette))
            left += CELL
    return names
