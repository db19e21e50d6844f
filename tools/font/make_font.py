#!/usr/bin/env python3
"""Makes the program's list font file from a fixed-pitch X11 bitmap font.

Reads a PCF font (gzip-compressed or plain), keeps the glyphs of the Windows-1252 character set (the
program's texts are Windows-1252), renames the face and writes it as a BDF text font, the bitmap font
format the window layer's font loading reads. Usage:

    make_font.py SOURCE.pcf[.gz] OUTPUT FACE_NAME

PCF layout (the X11 server's compiled font format): a header of "\\1fcp" and a table of contents, each
entry (type, format, size, offset) as little-endian 32-bit words; each table starts with its own format
word (little-endian), whose bit 2 says whether the table's other numbers are big-endian.
"""

import gzip
import struct
import sys

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_BYTE_MASK = 1 << 2        # numbers (and bitmap scan units) most significant byte first
PCF_BIT_MASK = 1 << 3         # bitmap bits most significant first
PCF_COMPRESSED_METRICS = 0x100


class Table:
    """One PCF table: its bytes, read from just after its format word."""

    def __init__(self, data, offset, size):
        self.data = data[offset:offset + size]
        (self.format,) = struct.unpack_from("<I", self.data, 0)
        self.order = ">" if self.format & PCF_BYTE_MASK else "<"
        self.pos = 4

    def read(self, code):
        values = struct.unpack_from(self.order + code, self.data, self.pos)
        self.pos += struct.calcsize(self.order + code)
        return values if len(values) > 1 else values[0]


def read_pcf(data):
    if data[:4] != b"\x01fcp":
        raise SystemExit("not a PCF font")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _fmt, size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
        tables[kind] = Table(data, offset, size)

    # Properties: name offsets into a string pool, string or integer values.
    t = tables[PCF_PROPERTIES]
    nprops = t.read("i")
    raw = [t.read("ibi") for _ in range(nprops)]
    t.pos += (4 - (nprops & 3)) & 3
    pool_size = t.read("i")
    pool = t.data[t.pos:t.pos + pool_size]

    def pool_string(at):
        return pool[at:pool.index(b"\0", at)].decode("latin-1")

    props = {}
    for name_at, is_string, value in raw:
        props[pool_string(name_at)] = pool_string(value) if is_string else value

    # The font's ascent and descent, from the accelerator table when the properties lack them: eight
    # flag bytes, then the two numbers.
    t = tables.get(PCF_BDF_ACCELERATORS) or tables[PCF_ACCELERATORS]
    t.pos += 8
    font_ascent, font_descent = t.read("ii")
    props.setdefault("FONT_ASCENT", font_ascent)
    props.setdefault("FONT_DESCENT", font_descent)

    # Metrics per glyph: left and right bearing, advance, ascent, descent.
    t = tables[PCF_METRICS]
    metrics = []
    if t.format & PCF_COMPRESSED_METRICS:
        for _ in range(t.read("h")):
            lsb, rsb, width, ascent, descent = (v - 0x80 for v in t.read("5B"))
            metrics.append((lsb, rsb, width, ascent, descent))
    else:
        for _ in range(t.read("i")):
            lsb, rsb, width, ascent, descent, _attr = t.read("6h")
            metrics.append((lsb, rsb, width, ascent, descent))

    # Bitmaps: rows padded to 1 << (format & 3) bytes, in scan units of 1 << ((format >> 4) & 3) bytes.
    t = tables[PCF_BITMAPS]
    glyph_count = t.read("i")
    offsets = [t.read("i") for _ in range(glyph_count)]
    sizes = [t.read("i") for _ in range(4)]
    bits = t.data[t.pos:t.pos + sizes[t.format & 3]]
    row_pad = 1 << (t.format & 3)
    scan_unit = 1 << ((t.format >> 4) & 3)
    msb_byte = bool(t.format & PCF_BYTE_MASK)
    msb_bit = bool(t.format & PCF_BIT_MASK)

    def glyph_rows(index):
        lsb, rsb, _w, ascent, descent = metrics[index]
        width, height = rsb - lsb, ascent + descent
        stride = ((width + 7) // 8 + row_pad - 1) // row_pad * row_pad
        rows = []
        for y in range(height):
            row = bytearray(bits[offsets[index] + y * stride:offsets[index] + (y + 1) * stride])
            if scan_unit > 1 and msb_byte != msb_bit:
                for u in range(0, len(row), scan_unit):
                    row[u:u + scan_unit] = row[u:u + scan_unit][::-1]
            if not msb_bit:
                row = bytearray(int(f"{b:08b}"[::-1], 2) for b in row)
            rows.append(bytes(row[:(width + 7) // 8]))
        return width, height, rows

    # Encodings: a two-byte table of glyph indexes; 0xFFFF is no glyph.
    t = tables[PCF_BDF_ENCODINGS]
    min2, max2, min1, max1, default_char = t.read("5h")
    glyph_of = {}
    for b1 in range(min1, max1 + 1):
        for b2 in range(min2, max2 + 1):
            index = t.read("H")
            if index != 0xFFFF:
                glyph_of[b1 * 256 + b2] = index
    return props, metrics, glyph_rows, glyph_of, default_char


def windows_1252_code_points():
    points = []
    for byte in range(0x20, 0x100):
        try:
            points.append(ord(bytes([byte]).decode("cp1252")))
        except UnicodeDecodeError:
            pass  # the five bytes the code page leaves undefined
    return points


def write_bdf(out, face, props, metrics, glyph_rows, glyph_of, default_char):
    points = [p for p in windows_1252_code_points() if p in glyph_of]
    if default_char in glyph_of and default_char not in points:
        points.append(default_char)
    pixel_size = props.get("PIXEL_SIZE", 13)
    point_size = props.get("POINT_SIZE", 120)
    res_x = props.get("RESOLUTION_X", 75)
    res_y = props.get("RESOLUTION_Y", 75)
    ascent = props["FONT_ASCENT"]
    descent = props["FONT_DESCENT"]
    advance = metrics[glyph_of[ord("M")]][2]
    spacing = props.get("SPACING", "C")
    if spacing not in ("C", "M"):
        raise SystemExit("the source font is not fixed-pitch")

    lines = ["STARTFONT 2.1",
             f"FONT -Caskell-{face}-Bold-R-Normal--{pixel_size}-{point_size}-{res_x}-{res_y}-"
             f"{spacing}-{advance * 10}-ISO10646-1",
             f"SIZE {point_size // 10} {res_x} {res_y}",
             f"FONTBOUNDINGBOX {advance} {ascent + descent} 0 {-descent}"]
    new_props = [("FOUNDRY", '"Caskell"'), ("FAMILY_NAME", f'"{face}"'), ("WEIGHT_NAME", '"Bold"'),
                 ("SLANT", '"R"'), ("SETWIDTH_NAME", '"Normal"'), ("ADD_STYLE_NAME", '""'),
                 ("PIXEL_SIZE", pixel_size), ("POINT_SIZE", point_size), ("RESOLUTION_X", res_x),
                 ("RESOLUTION_Y", res_y), ("SPACING", f'"{spacing}"'), ("AVERAGE_WIDTH", advance * 10),
                 ("CHARSET_REGISTRY", '"ISO10646"'), ("CHARSET_ENCODING", '"1"'),
                 ("FONT_ASCENT", ascent), ("FONT_DESCENT", descent), ("DEFAULT_CHAR", default_char)]
    for name in ("COPYRIGHT", "NOTICE"):
        if name in props:
            new_props.append((name, '"' + str(props[name]).replace('"', "'") + '"'))
    lines.append(f"STARTPROPERTIES {len(new_props)}")
    lines += [f"{name} {value}" for name, value in new_props]
    lines.append("ENDPROPERTIES")
    lines.append(f"CHARS {len(points)}")
    for point in points:
        index = glyph_of[point]
        lsb, _rsb, width_adv, _ascent, descent_g = metrics[index]
        width, height, rows = glyph_rows(index)
        swidth = round(width_adv * 1000 * 72 / (res_x * point_size / 10))
        lines += [f"STARTCHAR U+{point:04X}", f"ENCODING {point}", f"SWIDTH {swidth} 0",
                  f"DWIDTH {width_adv} 0", f"BBX {width} {height} {lsb} {-descent_g}", "BITMAP"]
        lines += [row.hex().upper() for row in rows]
        lines.append("ENDCHAR")
    lines.append("ENDFONT")
    out.write(("\n".join(lines) + "\n").encode("latin-1"))


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    source, output, face = sys.argv[1:]
    with open(source, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    with open(output, "wb") as out:
        write_bdf(out, face, *read_pcf(data))


if __name__ == "__main__":
    main()
