#!/usr/bin/python3
"""Makes Excel 5.0/95 variants that other producers write, from gnumeric's biff5_latin.xls
(make_biff5_fixtures.py): the records are rewritten by hand, every offset that points into the
stream (BoundSheet's lbPlyPos, Index's DBCell offsets) following.

- biff5_sheet_bof8.xls: the globals say Excel 5 (BOF 0x0500, 8 bytes) but every sheet's BOF
  carries the Excel 97 version number (0x0600) in the 16-byte form, as Excel on the Mac and
  some other programs write it.
- biff5_bare_sheets.xls: sheets without the optional Index, Dimensions and Window2 records.
- biff5_sparse.xls: as sparse as readers take it: globals of BOF, CodePage, Font, Format, XF,
  BoundSheet and EOF only (no Window1, no Style, no WriteAccess...), and sheets of a 6-byte BOF
  with version 0, their cell records and EOF.
- dual_stream.xls: a file as Excel saves "Microsoft Excel 97 & 5.0/95": a Workbook stream
  (LibreOffice's BIFF8) and a Book stream (gnumeric's BIFF5) of the same workbook.
- dual_stream_other_sheets.xls: the same Workbook stream beside the Book stream of another
  workbook (biff5_latin.xls): the copies cannot be kept in step.
- short_bofs.xls: xlwt's Excel 97 workbook with every BOF record cut to the 8 bytes of its
  version, type, build and year, as some writers leave them.
- bad_sheet_bof5.xls: the other way round, LibreOffice's Excel 97 lo_mixed.xls with an Excel 5
  version in its sheets' BOF records (LibreOffice reads those sheets empty; refused).

Run: /usr/bin/python3 tests/workbook/make_biff5_variants.py   (the outputs are committed)
"""
import os
import shutil
import struct
import sys

import olefile
import xlrd

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xls")
BOF, EOF, INDEX, DIMENSIONS, WINDOW2, BOUNDSHEET, DBCELL = 0x0809, 0x000A, 0x020B, 0x0200, 0x023E, 0x0085, 0x00D7


def parse(stream):
    out, pos = [], 0
    while pos + 4 <= len(stream):
        rt, ln = struct.unpack_from("<HH", stream, pos)
        out.append([pos, rt, bytearray(stream[pos + 4:pos + 4 + ln])])
        pos += 4 + ln
    return out


def rebuild(stream, change):
    """change(record list of one substream, is_globals) edits the records in place; the
    stream is laid out again and its offsets follow."""
    records = parse(stream)
    subs, depth, cur = [], 0, []
    for r in records:
        cur.append(r)
        depth += 1 if r[1] == BOF else -1 if r[1] == EOF else 0
        if depth == 0:
            subs.append(cur)
            cur = []
    assert not cur
    for i, sub in enumerate(subs):
        sub[:] = change(sub, i == 0)
    new_at, out = {}, bytearray()
    for sub in subs:
        for r in sub:
            new_at[r[0]] = len(out)
            out += struct.pack("<HH", r[1], len(r[2])) + r[2]
    # Offsets into the stream.
    pos = 0
    for sub in subs:
        for r in sub:
            if r[1] == BOUNDSHEET:
                struct.pack_into("<I", out, new_at[r[0]] + 4, new_at[struct.unpack_from("<I", r[2])[0]])
            elif r[1] == INDEX:
                base = 12  # reserved, first row, row past the last, DefColWidth's offset (BIFF5: 2-byte rows, 4 reserved)
                for k in range((len(r[2]) - base) // 4):
                    old = struct.unpack_from("<I", r[2], base + 4 * k)[0]
                    struct.pack_into("<I", out, new_at[r[0]] + 4 + base + 4 * k, new_at[old])
    return bytes(out)


def variant(target, change, source="biff5_latin.xls", name="Book"):
    source = os.path.join(DATA, source)
    shutil.copyfile(source, target)
    ole = olefile.OleFileIO(target, write_mode=True)
    stream = ole.openstream(name).read()
    new = rebuild(stream, change)
    ole.close()
    # olefile writes streams of the same length only: write the compound file anew when the
    # length changes, keeping the other streams.
    if len(new) == len(stream):
        ole = olefile.OleFileIO(target, write_mode=True)
        ole.write_stream(name, new)
        ole.close()
    else:
        write_cfb(target, source, new, name)


def write_cfb(target, source, book, name="Book"):
    """A compound file holding the source's streams with the workbook stream (name) replaced,
    by the compound-file writer of make_cfb_fixtures.py."""
    sys.path.insert(0, DATA)
    import make_cfb_fixtures as cfb
    ole = olefile.OleFileIO(source)
    streams = [(p[0], ole.openstream(p).read()) for p in ole.listdir()]
    ole.close()
    with open(target, "wb") as f:
        f.write(cfb.build([cfb.Entry(n, book if n == name else data) for n, data in streams]))


def sheet_bof8(sub, globals_):
    if not globals_:
        bof = sub[0][2]
        rup_build, rup_year = struct.unpack_from("<HH", bof, 4)
        sub[0][2] = bytearray(struct.pack("<HHHHII", 0x0600, struct.unpack_from("<H", bof, 2)[0], rup_build, rup_year, 0x000100C1, 0x00000406))
    return sub


def bare(sub, globals_):
    if globals_:
        return sub
    return [r for r in sub if r[1] not in (INDEX, DIMENSIONS, WINDOW2)]


SPARSE_GLOBALS = {0x0809, 0x000A, 0x0042, 0x0031, 0x041E, 0x00E0, 0x0085}
CELL_RECORDS = {0x00FD, 0x0204, 0x00D6, 0x0203, 0x027E, 0x00BD, 0x0201, 0x00BE, 0x0205, 0x0006, 0x0207, 0x0221}


def sparse(sub, globals_):
    if globals_:
        return [r for r in sub if r[1] in SPARSE_GLOBALS]
    sub[0][2] = bytearray(struct.pack("<HHH", 0, 0x0010, 0))
    return [r for r in sub if r[1] in CELL_RECORDS or r[1] in (BOF, EOF)]


def dual(target, book_from=None):
    import subprocess
    import tempfile
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    for r, (text, number) in enumerate([("alpha", 1), ("beta", 2.5), ("gamma delta", 3), ("café", 4)], start=1):
        ws.cell(r, 1, text)
        ws.cell(r, 2, number)
    ws["D1"] = "same text"
    ws["D2"] = "same text"
    other = wb.create_sheet("Other")
    other["A1"] = "alpha on another sheet"
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "dual.xlsx")
        wb.save(source)
        subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp}/profile", "--headless", "--convert-to", "xls",
                        "--outdir", tmp, source], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", source, os.path.join(tmp, "dual95.xls")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ole = olefile.OleFileIO(os.path.join(tmp, "dual.xls"))
        streams = [(p[0], ole.openstream(p).read()) for p in ole.listdir() if len(p) == 1]
        ole.close()
        book = olefile.OleFileIO(book_from or os.path.join(tmp, "dual95.xls")).openstream("Book").read()
    sys.path.insert(0, DATA)
    import make_cfb_fixtures as cfb
    entries = [cfb.Entry(name, data) for name, data in streams] + [cfb.Entry("Book", book)]
    with open(target, "wb") as f:
        f.write(cfb.build(entries))


def main():
    bof8 = os.path.join(DATA, "biff5_sheet_bof8.xls")
    variant(bof8, sheet_bof8)
    barefile = os.path.join(DATA, "biff5_bare_sheets.xls")
    variant(barefile, bare)
    variant(os.path.join(DATA, "biff5_sparse.xls"), sparse)

    def short_bofs(sub, globals_):
        sub[0][2] = sub[0][2][:8]
        return sub
    variant(os.path.join(DATA, "short_bofs.xls"), short_bofs, "xlwt_1904.xls", "Workbook")

    def sheet_bof5(sub, globals_):
        if not globals_:
            struct.pack_into("<H", sub[0][2], 0, 0x0500)
        return sub
    variant(os.path.join(DATA, "bad_sheet_bof5.xls"), sheet_bof5, "lo_mixed.xls", "Workbook")
    dual(os.path.join(DATA, "dual_stream.xls"))
    dual(os.path.join(DATA, "dual_stream_other_sheets.xls"), os.path.join(DATA, "biff5_latin.xls"))
    for path in (bof8, barefile):
        book = xlrd.open_workbook(path)
        print(os.path.basename(path), book.biff_version, book.sheet_names(), book.sheet_by_index(1).col_values(0)[:3])


if __name__ == "__main__":
    main()
