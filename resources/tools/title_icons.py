"""The 39 x 33 title icons painted at the left of a dialog's title band.

Each function returns a Canvas on a white background, so the icon blends
into the white band it is drawn on.
"""

from raster import (Canvas, WHITE, rect, hline, vline, line, polygon, ellipse,
                    circle, stroke, border, triangle_up, triangle_down)

WIDTH, HEIGHT = 39, 33

INK = (32, 32, 32)
GREY = (128, 128, 128)
LIGHT_GREY = (212, 208, 200)


def goods_box():
    """10002: a closed carton with packing tape."""
    c = Canvas(WIDTH, HEIGHT)
    ink = (96, 56, 16)
    a, b, cc, d = (3, 11), (19.5, 4), (36, 11), (19.5, 18)
    e, f, g = (19.5, 31), (3, 24), (36, 24)
    top = polygon([a, b, cc, d])
    left = polygon([a, d, e, f])
    right = polygon([d, cc, g, e])
    c.fill(top, (236, 196, 136))
    c.fill(left, (210, 156, 92))
    c.fill(right, (178, 120, 60))
    # tape across the lid and down the right face
    tape_top = polygon([(9.5, 8.3), (13.5, 6.5), (29.5, 13.8), (25.5, 15.6)])
    tape_side = polygon([(25.5, 15.6), (29.5, 13.8), (29.5, 26.8), (25.5, 28.6)])
    c.fill(tape_top, (250, 232, 180))
    c.fill(tape_side, (226, 204, 150))
    c.outline(top | left | right, ink)
    c.fill(line(3, 11, 19, 18) | line(20, 18, 35, 11) | vline(19, 18, 30), ink)
    # "this way up" mark on the front face
    c.fill(triangle_up(10, 16, 4) | rect(9, 20, 11, 24), (120, 70, 20))
    return c


def magnifier():
    """10003: a magnifying glass, for searching and choosing."""
    c = Canvas(WIDTH, HEIGHT)
    handle = stroke(23, 21, 34, 31, 6)
    c.shape(handle, (120, 72, 32), (60, 30, 10))
    neck = stroke(20.5, 19.5, 24.5, 23, 4)
    c.fill(neck, (64, 64, 64))
    rim = circle(14.5, 13.5, 11.5)
    glass = circle(14.5, 13.5, 8.5)
    c.fill(rim, (72, 72, 80))
    c.fill(rim - glass - circle(14.5, 13.5, 10.5), (150, 150, 160))
    c.fill(glass, (206, 232, 255))
    c.outline(rim, INK)
    # highlight on the glass
    c.fill(polygon([(8, 13), (9, 9), (12, 6.5), (15, 6), (15, 7.5), (12, 8.5), (10, 11), (9.5, 13)]),
           WHITE)
    return c


def folder(c, x, y, w, h, body=(250, 210, 80), ink=(150, 100, 0)):
    tab = rect(x, y, x + w // 2 - 1, y + 2)
    front = rect(x, y + 2, x + w - 1, y + h - 1)
    c.shape(tab | front, body, ink)
    c.fill(hline(x + 1, x + w - 2, y + 3), (255, 240, 170))


def category_tree():
    """10004: a category tree: a top folder with two sub-folders."""
    c = Canvas(WIDTH, HEIGHT)
    lines = (150, 150, 150)
    c.fill({(11, y) for y in range(13, 29) if y % 2 == 1}, lines)
    c.fill({(x, 18) for x in range(12, 20) if x % 2 == 1}, lines)
    c.fill({(x, 28) for x in range(12, 20) if x % 2 == 1}, lines)
    folder(c, 4, 2, 16, 11)
    folder(c, 20, 13, 15, 10)
    folder(c, 20, 23, 15, 10)
    return c


def goods_list():
    """10005: a list grid with a title row, a fixed column and a chosen row."""
    c = Canvas(WIDTH, HEIGHT)
    left, right, top, bottom = 2, 36, 3, 29
    c.fill(rect(left, top, right, bottom), WHITE)
    c.fill(rect(left, top, right, top + 5), (60, 110, 200))
    c.fill(rect(left, top + 6, left + 6, bottom), LIGHT_GREY)
    rows = [top + 6, top + 11, top + 16, top + 21, bottom]
    cols = [left + 6, left + 18, left + 28]
    c.fill(rect(left + 7, rows[1] + 1, right - 1, rows[2] - 1), (49, 106, 197))
    for y in rows[:-1]:
        c.fill(hline(left, right, y), GREY)
    for x in cols:
        c.fill(vline(x, top, bottom), GREY)
    c.fill(border(rect(left, top, right, bottom)), INK)
    # text strokes in the cells
    for i, y in enumerate(r + 3 for r in rows[:-1]):
        ink = WHITE if i == 1 else (64, 64, 64)
        c.fill(hline(cols[0] + 2, cols[0] + (9 if i % 2 else 7), y), ink)
        c.fill(hline(cols[1] + 2, cols[1] + (6 if i % 2 else 8), y), ink)
        c.fill(hline(cols[2] + 2, cols[2] + 4, y), ink)
    for x0, x1 in ((cols[0] + 2, cols[0] + 7), (cols[1] + 2, cols[1] + 6), (cols[2] + 2, cols[2] + 4)):
        c.fill(hline(x0, x1, top + 3), WHITE)
    return c


def operator_key():
    """10009: an operator with a key, for operator rights."""
    c = Canvas(WIDTH, HEIGHT)
    ink = (40, 40, 60)
    body = polygon([(3, 32), (3, 26), (6, 21), (11, 19), (21, 19), (26, 21), (29, 26), (29, 32)])
    c.shape(body, (60, 100, 190), ink)
    c.fill(polygon([(13, 19), (19, 19), (16, 25)]), WHITE)
    c.outline(polygon([(13, 19), (19, 19), (16, 25)]), ink)
    c.fill(border(body) & {(x, 32) for x in range(40)}, (60, 100, 190))
    head = circle(16, 11, 7)
    c.shape(head, (250, 214, 170), ink)
    hair = head & polygon([(8, 3), (24, 3), (24, 9), (20, 7.5), (14, 8), (9, 10), (8, 10)])
    c.fill(hair, (90, 60, 30))
    c.outline(head, ink)
    # key: ring, shaft and bit
    gold, gold_ink = (240, 190, 40), (130, 90, 0)
    ring = circle(30, 11, 6) - circle(30, 11, 2.5)
    shaft = rect(29, 16, 31, 31)
    bit = rect(32, 24, 34, 25) | rect(32, 28, 35, 30)
    key = ring | shaft | bit
    c.shape(key, gold, gold_ink)
    c.fill({(28, 7), (27, 8), (27, 9)}, (255, 240, 160))
    return c


def database():
    """10010: a database cylinder."""
    c = Canvas(WIDTH, HEIGHT)
    ink = (20, 40, 100)
    cx, rx, ry = 19.5, 13.5, 4.5
    top_y, bottom_y = 7.5, 25.5
    lid = ellipse(cx, top_y, rx, ry)
    base = ellipse(cx, bottom_y, rx, ry)
    side = rect(6, 8, 32, 25)
    body = lid | base | side
    c.fill(body, (80, 130, 205))
    c.fill(body & rect(9, 8, 11, 31), (130, 175, 235))      # sheen
    for y in (13.5, 19.5):
        band = border(ellipse(cx, y, rx, ry))
        c.fill({(x, yy) for x, yy in band if yy >= y}, (40, 80, 160))
    c.fill(lid, (170, 205, 245))
    c.outline(lid, ink)
    c.outline(body, ink)
    return c


def stock_limits():
    """10006: the stock-limit icon.

    Upper bar = upper limit, lower bar = lower limit; a blue up arrow rises to
    the upper bar and a blue down arrow falls to the lower bar between them.
    """
    c = Canvas(WIDTH, HEIGHT)
    bar, bar_light, bar_ink = (96, 96, 104), (168, 168, 176), (40, 40, 48)
    for y in (2, 27):
        plate = rect(2, y, 36, y + 3)
        c.shape(plate, bar, bar_ink)
        c.fill(hline(3, 35, y + 1), bar_light)
    blue, blue_light, blue_ink = (0, 64, 255), (96, 150, 255), (0, 0, 150)
    up = triangle_up(12, 7, 7) | rect(10, 14, 14, 25)
    down = triangle_down(26, 25, 7) | rect(24, 7, 28, 18)
    for arrow in (up, down):
        c.shape(arrow, blue, blue_ink)
    # light edge down the left of each shaft for a little depth
    c.fill(vline(11, 14, 24) | vline(25, 8, 19), blue_light)
    return c


TITLE_ICONS = {
    10002: goods_box,
    10003: magnifier,
    10004: category_tree,
    10005: goods_list,
    10006: stock_limits,
    10009: operator_key,
    10010: database,
}
