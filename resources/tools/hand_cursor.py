"""The 32 x 32 pointing-hand cursor used over link statics.

'X' is black outline, '.' white fill, ' ' transparent. The hot spot is the
tip of the index finger.
"""

from raster import BLACK, WHITE
from winfiles import TRANSPARENT

HOT_SPOT = (5, 1)

ART = [
    "     XX",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..XXX",
    "    X..X..XXX",
    "    X..X..X..X",
    "    X..X..X..XXX",
    "    X..X..X..X..X",
    " XX X..X..X..X..X",
    "X..XX..X..X..X..X",
    "X...X...........X",
    " X..X...........X",
    " X..............X",
    "  X.............X",
    "  X............X",
    "   X...........X",
    "   X..........X",
    "    X.........X",
    "    X.........X",
    "    XXXXXXXXXXX",
]

SIZE = 32


def hand_pixels():
    """Rows top-down of BLACK, WHITE or TRANSPARENT."""
    lookup = {"X": BLACK, ".": WHITE, " ": TRANSPARENT}
    rows = []
    for y in range(SIZE):
        text = ART[y] if y < len(ART) else ""
        if len(text) > SIZE:
            raise ValueError(f"cursor row {y} is wider than {SIZE}")
        rows.append([lookup[ch] for ch in text.ljust(SIZE)])
    return rows
