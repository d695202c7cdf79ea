"""PNG reading and a structural similarity measure, in the standard library alone.

The measure is the mean SSIM (Wang et al. 2004) of the two pictures in greyscale (Rec. 601 luma),
each first averaged down by 4 x 4 blocks (so that a pixel's worth of rasterisation difference between
two OpenGL implementations does not count), over 8 x 8 windows at a stride of 4.
"""
import struct
import zlib


def read_png(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB(A) non-interlaced PNGs are read")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line) if channels == 4 else
                    b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        previous = line
    return width, height, rows


def grey_blocks(width, height, rows, block=4):
    """The picture's luma averaged over block x block squares: a list of rows of floats."""
    out = []
    for by in range(height // block):
        sums = [0.0] * (width // block)
        for y in range(by * block, (by + 1) * block):
            row = rows[y]
            for bx in range(width // block):
                for x in range(bx * block, (bx + 1) * block):
                    r, g, b = row[4 * x], row[4 * x + 1], row[4 * x + 2]
                    sums[bx] += 0.299 * r + 0.587 * g + 0.114 * b
        out.append([s / (block * block) for s in sums])
    return out


def ssim(a, b, window=8, stride=4):
    """Mean SSIM of two equally sized greyscale pictures (lists of rows of 0..255 floats)."""
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    height, width = len(a), len(a[0])
    total, count = 0.0, 0
    n = window * window
    for y in range(0, height - window + 1, stride):
        for x in range(0, width - window + 1, stride):
            pa = [a[y + j][x + i] for j in range(window) for i in range(window)]
            pb = [b[y + j][x + i] for j in range(window) for i in range(window)]
            ma, mb = sum(pa) / n, sum(pb) / n
            va = sum((p - ma) ** 2 for p in pa) / (n - 1)
            vb = sum((p - mb) ** 2 for p in pb) / (n - 1)
            cov = sum((p - ma) * (q - mb) for p, q in zip(pa, pb)) / (n - 1)
            total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2))
            count += 1
    return total / count


def png_ssim(first, second):
    """SSIM of two PNGs (bytes) of one size, by the measure above."""
    wa, ha, ra = read_png(first)
    wb, hb, rb = read_png(second)
    if (wa, ha) != (wb, hb):
        raise ValueError("the pictures differ in size: %dx%d and %dx%d" % (wa, ha, wb, hb))
    return ssim(grey_blocks(wa, ha, ra), grey_blocks(wb, hb, rb))
