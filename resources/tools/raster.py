"""Tiny raster toolkit for the module's pixel art.

Shapes are masks: sets of (x, y) pixel positions. A shape is filled with one
colour and its border pixels (those with a 4-neighbour outside the mask) give
a clean one-pixel outline. Continuous coordinates put pixel (x, y) on the
square [x, x+1) x [y, y+1); a pixel belongs to a polygon or ellipse when its
centre does. Everything is integer or exact binary fractions, so the output
is the same on every run and every machine.
"""

import math

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)


class Canvas:
    def __init__(self, width, height, background=WHITE):
        self.width = width
        self.height = height
        self.rows = [[background] * width for _ in range(height)]

    def inside(self, x, y):
        return 0 <= x < self.width and 0 <= y < self.height

    def get(self, x, y):
        return self.rows[y][x]

    def put(self, x, y, colour):
        if self.inside(x, y):
            self.rows[y][x] = colour

    def fill(self, mask, colour):
        for x, y in mask:
            self.put(x, y, colour)

    def outline(self, mask, colour):
        self.fill(border(mask), colour)

    def shape(self, mask, fill, ink):
        """Fills a mask and draws its border in ink."""
        self.fill(mask, fill)
        self.outline(mask, ink)

    def blit(self, other, left, top):
        for y in range(other.height):
            for x in range(other.width):
                self.put(left + x, top + y, other.rows[y][x])

    def scaled(self, factor):
        big = Canvas(self.width * factor, self.height * factor)
        big.rows = [
            [c for c in row for _ in range(factor)]
            for row in self.rows for _ in range(factor)
        ]
        return big


def rect(x0, y0, x1, y1):
    """Pixels of the rectangle with both corners included."""
    return {(x, y) for y in range(min(y0, y1), max(y0, y1) + 1)
            for x in range(min(x0, x1), max(x0, x1) + 1)}


def hline(x0, x1, y):
    return rect(x0, y, x1, y)


def vline(x, y0, y1):
    return rect(x, y0, x, y1)


def line(x0, y0, x1, y1):
    """Bresenham line between two pixels, both ends included."""
    pixels = set()
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx = 1 if x0 < x1 else -1
    sy = 1 if y0 < y1 else -1
    err = dx + dy
    while True:
        pixels.add((x0, y0))
        if x0 == x1 and y0 == y1:
            return pixels
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def polyline(points):
    pixels = set()
    for a, b in zip(points, points[1:]):
        pixels |= line(a[0], a[1], b[0], b[1])
    return pixels


def polygon(points):
    """Pixels whose centre lies inside the polygon (even-odd rule)."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    pixels = set()
    for y in range(math.floor(min(ys)), math.ceil(max(ys)) + 1):
        cy = y + 0.5
        for x in range(math.floor(min(xs)), math.ceil(max(xs)) + 1):
            cx = x + 0.5
            inside = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > cy) != (yj > cy):
                    cross = xi + (cy - yi) * (xj - xi) / (yj - yi)
                    if cx < cross:
                        inside = not inside
                j = i
            if inside:
                pixels.add((x, y))
    return pixels


def ellipse(cx, cy, rx, ry):
    """Pixels whose centre lies inside the ellipse."""
    pixels = set()
    for y in range(math.floor(cy - ry), math.ceil(cy + ry) + 1):
        for x in range(math.floor(cx - rx), math.ceil(cx + rx) + 1):
            u = (x + 0.5 - cx) / rx
            v = (y + 0.5 - cy) / ry
            if u * u + v * v <= 1.0:
                pixels.add((x, y))
    return pixels


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def stroke(x0, y0, x1, y1, width):
    """A straight band of the given width between two continuous points."""
    length = math.hypot(x1 - x0, y1 - y0)
    nx = -(y1 - y0) / length * width / 2
    ny = (x1 - x0) / length * width / 2
    return polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny),
                    (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])


def border(mask):
    """Pixels of a mask that touch the outside with one of their four sides."""
    return {(x, y) for x, y in mask
            if (x - 1, y) not in mask or (x + 1, y) not in mask
            or (x, y - 1) not in mask or (x, y + 1) not in mask}


def shift(mask, dx, dy):
    return {(x + dx, y + dy) for x, y in mask}


def mirror_x(mask, axis_sum):
    """Mirrors a mask left to right: x becomes axis_sum - x."""
    return {(axis_sum - x, y) for x, y in mask}


def triangle_up(cx, tip_y, rows):
    """Solid arrow head pointing up: row k is 2k+1 pixels wide around column cx."""
    return set().union(*(hline(cx - k, cx + k, tip_y + k) for k in range(rows)))


def triangle_down(cx, tip_y, rows):
    return set().union(*(hline(cx - k, cx + k, tip_y - k) for k in range(rows)))


def triangle_left(tip_x, cy, cols):
    return set().union(*(vline(tip_x + k, cy - k, cy + k) for k in range(cols)))


def triangle_right(tip_x, cy, cols):
    return set().union(*(vline(tip_x - k, cy - k, cy + k) for k in range(cols)))


def arc(cx, cy, r, thickness, start_deg, end_deg):
    """Part of a ring, angles in degrees counter-clockwise from east (y grows down)."""
    outer = circle(cx, cy, r)
    inner = circle(cx, cy, r - thickness)
    pixels = set()
    for x, y in outer - inner:
        angle = math.degrees(math.atan2(cy - (y + 0.5), (x + 0.5) - cx)) % 360
        lo, hi = start_deg % 360, end_deg % 360
        if (lo <= hi and lo <= angle <= hi) or (lo > hi and (angle >= lo or angle <= hi)):
            pixels.add((x, y))
    return pixels
