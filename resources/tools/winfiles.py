"""Writers and readers for the two Windows image files the module ships:
uncompressed 24-bit BMP and the monochrome cursor (.cur).

Only the layouts we use are supported; the readers check every header field
we rely on and raise ValueError on anything else.
"""

import struct

FILE_HEADER = struct.Struct("<2sIHHI")            # BITMAPFILEHEADER, 14 bytes
INFO_HEADER = struct.Struct("<IiiHHIIiiII")        # BITMAPINFOHEADER, 40 bytes
ICON_DIR = struct.Struct("<HHH")                   # reserved, type, count
ICON_DIR_ENTRY = struct.Struct("<BBBBHHII")        # w, h, colours, reserved, hot x, hot y, size, offset

CURSOR_TYPE = 2
TRANSPARENT = None   # cursor pixel that shows the screen through


def _row_stride(width, bits):
    return ((width * bits + 31) // 32) * 4


def bmp24_bytes(canvas):
    """Bottom-up, BGR, rows padded to four bytes."""
    stride = _row_stride(canvas.width, 24)
    pad = b"\0" * (stride - canvas.width * 3)
    pixels = bytearray()
    for row in reversed(canvas.rows):
        for r, g, b in row:
            pixels += bytes((b, g, r))
        pixels += pad
    offset = FILE_HEADER.size + INFO_HEADER.size
    info = INFO_HEADER.pack(INFO_HEADER.size, canvas.width, canvas.height, 1, 24, 0,
                            len(pixels), 0, 0, 0, 0)
    head = FILE_HEADER.pack(b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + bytes(pixels)


def read_bmp24(data):
    """Returns (width, height, rows top-down of (r, g, b))."""
    if len(data) < FILE_HEADER.size + INFO_HEADER.size:
        raise ValueError("file too short for BMP headers")
    magic, file_size, _, _, offset = FILE_HEADER.unpack_from(data, 0)
    (size, width, height, planes, bits, compression, image_size,
     _, _, used, _) = INFO_HEADER.unpack_from(data, FILE_HEADER.size)
    if magic != b"BM":
        raise ValueError("not a BMP file")
    if file_size != len(data):
        raise ValueError(f"file size field {file_size}, file has {len(data)} bytes")
    if size != INFO_HEADER.size:
        raise ValueError(f"info header size {size}, expected 40")
    if offset != FILE_HEADER.size + INFO_HEADER.size:
        raise ValueError(f"pixel offset {offset}, expected 54")
    if planes != 1 or bits != 24 or compression != 0 or used != 0:
        raise ValueError(f"planes {planes}, bits {bits}, compression {compression}, "
                         f"colours used {used}: expected 1, 24, 0, 0")
    if width <= 0 or height <= 0:
        raise ValueError(f"size {width} x {height}: expected a bottom-up bitmap")
    stride = _row_stride(width, 24)
    if image_size != stride * height or len(data) != offset + image_size:
        raise ValueError(f"pixel data {len(data) - offset} bytes, "
                         f"image size field {image_size}, expected {stride * height}")
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y) * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
        if any(data[start + width * 3:start + stride]):
            raise ValueError(f"row {y}: padding bytes are not zero")
    return width, height, rows


def cursor_bytes(pixels, hot_x, hot_y):
    """A one-image monochrome cursor.

    pixels: rows top-down, each entry BLACK, WHITE or TRANSPARENT.
    The XOR mask carries the palette index (0 black, 1 white); the AND mask is
    1 exactly where the screen shows through, with XOR 0 there.
    """
    height = len(pixels)
    width = len(pixels[0])
    stride = _row_stride(width, 1)
    xor_mask = bytearray()
    and_mask = bytearray()
    for row in reversed(pixels):
        xor_row = bytearray(stride)
        and_row = bytearray(stride)
        for x, p in enumerate(row):
            bit = 0x80 >> (x % 8)
            if p is TRANSPARENT:
                and_row[x // 8] |= bit
            elif p == (255, 255, 255):
                xor_row[x // 8] |= bit
            elif p != (0, 0, 0):
                raise ValueError(f"cursor pixel {p} is neither black, white nor transparent")
        for x in range(width, stride * 8):   # padding bits stay transparent
            and_row[x // 8] |= 0x80 >> (x % 8)
        xor_mask += xor_row
        and_mask += and_row
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    info = INFO_HEADER.pack(INFO_HEADER.size, width, 2 * height, 1, 1, 0,
                            len(xor_mask) + len(and_mask), 0, 0, 0, 0)
    image = info + palette + bytes(xor_mask) + bytes(and_mask)
    offset = ICON_DIR.size + ICON_DIR_ENTRY.size
    entry = ICON_DIR_ENTRY.pack(width % 256, height % 256, 2, 0, hot_x, hot_y, len(image), offset)
    return ICON_DIR.pack(0, CURSOR_TYPE, 1) + entry + image


def read_cursor(data):
    """Returns (width, height, hot_x, hot_y, rows top-down of BLACK/WHITE/TRANSPARENT)."""
    if len(data) < ICON_DIR.size + ICON_DIR_ENTRY.size + INFO_HEADER.size:
        raise ValueError("file too short for cursor headers")
    reserved, kind, count = ICON_DIR.unpack_from(data, 0)
    if reserved != 0 or kind != CURSOR_TYPE or count != 1:
        raise ValueError(f"directory reserved {reserved}, type {kind}, count {count}: "
                         f"expected 0, 2, 1")
    w, h, colours, _, hot_x, hot_y, size, offset = ICON_DIR_ENTRY.unpack_from(data, ICON_DIR.size)
    if offset + size != len(data):
        raise ValueError(f"image at {offset} of {size} bytes, file has {len(data)} bytes")
    (hsize, width, height2, planes, bits, compression, image_size,
     _, _, used, _) = INFO_HEADER.unpack_from(data, offset)
    if hsize != INFO_HEADER.size or planes != 1 or bits != 1 or compression != 0 or used != 0:
        raise ValueError(f"header size {hsize}, planes {planes}, bits {bits}, "
                         f"compression {compression}, colours used {used}: expected 40, 1, 1, 0, 0")
    height = height2 // 2
    if height2 != 2 * height or (width % 256, height % 256) != (w, h) or colours != 2:
        raise ValueError(f"entry {w} x {h} ({colours} colours) against header {width} x {height2}")
    stride = _row_stride(width, 1)
    palette_at = offset + INFO_HEADER.size
    if data[palette_at:palette_at + 8] != bytes((0, 0, 0, 0, 255, 255, 255, 0)):
        raise ValueError("palette is not black, white")
    xor_at = palette_at + 8
    and_at = xor_at + stride * height
    if image_size != 2 * stride * height or and_at + stride * height != len(data):
        raise ValueError("mask sizes do not match the header")
    rows = []
    for y in range(height):
        src = height - 1 - y
        row = []
        for x in range(width):
            bit = 0x80 >> (x % 8)
            xor_bit = data[xor_at + src * stride + x // 8] & bit
            and_bit = data[and_at + src * stride + x // 8] & bit
            if and_bit and xor_bit:
                raise ValueError(f"pixel ({x}, {y}) inverts the screen")
            row.append(TRANSPARENT if and_bit else (255, 255, 255) if xor_bit else (0, 0, 0))
        rows.append(row)
    return width, height, hot_x, hot_y, rows
