#!/usr/bin/python3
"""Makes tests/data/xls/sst_continue.xls: an xlwt workbook whose shared string table is laid
out again by hand as an SST record of 8,220 bytes followed by a CONTINUE record with 12 bytes
of room left, so that the first text appended to it holds its header and 9 characters there and
goes on in a new CONTINUE record (after its flags byte). EXTSST is rebuilt for the new layout.

Run: /usr/bin/python3 tests/workbook/make_sst_continue_fixture.py   (the output is committed)
"""
import os
import struct
import sys

import olefile
import xlrd
import xlwt

import make_biff5_variants as variants

SST, CONTINUE, EXTSST = 0x00FC, 0x003C, 0x00FF
TARGET = os.path.join(variants.DATA, "sst_continue.xls")
ROOM = 12  # left in the CONTINUE record: a 3-byte header and "TXT00 a\b"


def narrow(text):
    return struct.pack("<HB", len(text), 0) + text.encode("latin-1")


def source(target):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Strings")
    ws.write(0, 0, "first")
    ws.write(1, 0, "second")
    ws.write(2, 0, 42)
    wb.save(target)


def relaid(sub, is_globals):
    if not is_globals:
        return sub
    out = []
    for r in sub:
        if r[1] == SST:
            total, unique = struct.unpack_from("<II", r[2])
            body = bytes(r[2][8:])
            # Fillers of 102 bytes, then one that ends the SST record at 8,220 bytes.
            fill = [("filler %03d " % i).ljust(99, "x") for i in range(80)]
            fill.append("last".ljust(8220 - 8 - len(body) - 80 * 102 - 3, "y"))
            body += b"".join(narrow(t) for t in fill)
            assert 8 + len(body) == 8220
            cont = narrow("in the continue".ljust(8224 - ROOM - 3, "z"))
            unique += len(fill) + 1
            out.append([r[0], SST, bytearray(struct.pack("<II", total, unique) + body)])
            out.append([-1, CONTINUE, bytearray(cont)])
            # EXTSST sized for the new count, filled in once the stream is laid out.
            out.append([-2, EXTSST, bytearray(2 + 8 * ((unique + 7) // 8))])
        elif r[1] != EXTSST:
            out.append(r)
    return out


def fill_extsst(stream):
    """Buckets of 8 strings: where each bucket's first string starts (stream offset, and
    offset within its record)."""
    stream = bytearray(stream)
    recs = variants.parse(stream)
    i = next(k for k, r in enumerate(recs) if r[1] == SST)
    starts, unique = [], struct.unpack_from("<I", recs[i][2], 4)[0]
    k, pos = i, 8
    for n in range(unique):
        if pos == len(recs[k][2]):
            k, pos = k + 1, 0
        starts.append((recs[k][0] + 4 + pos, pos + 4))
        count = struct.unpack_from("<H", recs[k][2], pos)[0]
        pos += 3 + count  # every string here is narrow, plain and whole in its record
    ext = next(r for r in recs if r[1] == EXTSST)
    struct.pack_into("<H", stream, ext[0] + 4, 8)
    for b in range(0, unique, 8):
        struct.pack_into("<IHH", stream, ext[0] + 6 + b, starts[b][0], starts[b][1], 0)
    return bytes(stream)


def main():
    source(TARGET)
    ole = olefile.OleFileIO(TARGET)
    streams = [(p[0], ole.openstream(p).read()) for p in ole.listdir()]
    ole.close()
    sys.path.insert(0, variants.DATA)
    import make_cfb_fixtures as cfb
    entries = [cfb.Entry(name, fill_extsst(variants.rebuild(data, relaid)) if name == "Workbook" else data)
               for name, data in streams]
    with open(TARGET, "wb") as f:
        f.write(cfb.build(entries))
    sheet = xlrd.open_workbook(TARGET).sheet_by_index(0)
    assert [sheet.cell_value(r, 0) for r in range(3)] == ["first", "second", 42]


if __name__ == "__main__":
    main()
