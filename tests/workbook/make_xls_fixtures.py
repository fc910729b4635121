#!/usr/bin/python3
"""Makes the .xls engine's fixtures in tests/data/xls with programs other than ours:
xlsxwriter describes a workbook that LibreOffice headless saves as BIFF8 (shared string table
spanning CONTINUE records, MulRk rows, shared and array formulas, cached formula strings, a
non-first active sheet, summary streams), python3-xlwt writes its own BIFF8 (1904 dates,
MulBlank), and the damaged inputs are made from those with olefile, which rewrites a stream in
place without touching the container.

Run: /usr/bin/python3 tests/workbook/make_xls_fixtures.py   (the outputs are committed)
"""
import datetime
import os
import shutil
import struct
import subprocess
import tempfile

import olefile
import xlrd
import xlsxwriter
import xlwt

import make_fixtures  # its hand-built compound file

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xls")


def path(name):
    return os.path.join(OUT, name)


def mixed(target):
    """Sheets: Notes, Data (active; the one the tests edit), After1, After2, Chart."""
    wb = xlsxwriter.Workbook(target)
    notes = wb.add_worksheet("Notes")
    notes.write("A1", "first sheet")
    notes.write("A2", 42)
    ws = wb.add_worksheet("Data")
    ws.activate()
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    stamp = wb.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    text = wb.add_format({"num_format": "@"})
    bold = wb.add_format({"bold": True})
    ws.write_string("A1", "plain")
    ws.write_number("A2", 5)
    ws.write_number("A3", 2.5)
    ws.write_number("A4", 1000000)
    ws.write_number("A5", 0.1 + 0.2)
    ws.write_number("A6", 1e-7)
    ws.write_number("A7", -123456789.125)
    ws.write_datetime("B1", datetime.datetime(2024, 2, 29), date)
    ws.write_datetime("B2", datetime.datetime(2024, 2, 29, 13, 45, 30), stamp)
    ws.write_boolean("C1", True)
    ws.write_boolean("C2", False)
    ws.write_formula("C3", "=NA()", None, "#N/A")
    ws.write_formula("C4", '="a"&"b"', None, "ab")
    ws.write_formula("C5", "=1+1", None, 2)
    ws.write_formula("C6", '=""', None, "")
    ws.write_rich_string("D1", "rich ", bold, "bold", " text")
    ws.write_string("D2", "中文字符")
    ws.write_string("D3", "  padded  ")
    ws.write_string("E1", "007", text)
    ws.write_blank("E2", None, text)
    ws.write_blank("F9", None, bold)
    # A row of small whole numbers: saved as one MulRk.
    for c in range(6):
        ws.write_number(10, c, c + 1)  # A11:F11
    # A column of the same relative formula: saved as a shared formula.
    for r in range(12, 18):
        ws.write_number(r, 0, r)  # A13:A18
        ws.write_formula(r, 1, "=A%d*2" % (r + 1), None, r * 2)  # B13:B18
    ws.write_array_formula("D13:D15", "{=A13:A15*10}", None, 120)
    # Enough distinct strings for the shared string table to need CONTINUE records, one of
    # them long and wide enough to be split inside its characters.
    for r in range(20, 420):
        ws.write_string(r, 0, "string number %04d with some padding" % r)
        ws.write_string(r, 1, "字符串 %04d" % r)
    ws.write_string(420, 0, "长" * 5000)
    for name in ("After1", "After2"):
        s = wb.add_worksheet(name)
        for r in range(40):
            s.write_string(r, 0, "%s row %d" % (name, r))
            s.write_number(r, 1, r * 1.5)
            s.write_formula(r, 2, "=B%d+1" % (r + 1), None, r * 1.5 + 1)
    chart = wb.add_chartsheet("Chart")
    c = wb.add_chart({"type": "column"})
    c.add_series({"values": "=After1!$B$1:$B$5"})
    chart.set_chart(c)
    wb.close()


def xlwt_book(target):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = True
    ws = wb.add_sheet("Plain")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    ws.write(0, 0, "hello")
    ws.write(0, 1, 3.25)
    ws.write(0, 2, datetime.datetime(2020, 5, 17), date)
    ws.write(1, 0, True)
    ws.write(1, 1, xlwt.Formula('"x"&"y"'))
    ws.write(2, 0, "日本語テキスト")
    styled = xlwt.easyxf("font: bold on")
    for c in range(3, 8):
        ws.write(3, c, None, styled)  # MulBlank D4:H4
    ws.write(4, 0, 7)
    second = wb.add_sheet("Second")
    second.write(0, 0, "second sheet")
    locked = wb.add_sheet("Locked")
    locked.protect = True
    locked.write(0, 0, "locked")
    locked.write(0, 1, "unlocked", xlwt.easyxf("protection: cell_locked false"))
    wb.save(target)


RECALC = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def excel_layout_source(target):
    """40 one-cell rows (two row blocks) and a second sheet: small enough that the stream, laid
    out again with Index and DBCell records, still fits xlwt's 4096 bytes."""
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Blocks")
    for r in range(40):
        ws.write(r, r % 3, "row %d" % r if r % 2 else r * 10)
    second = wb.add_sheet("Later")
    for r in range(3):
        second.write(r, 0, "later %d" % r)
    wb.save(target)


CELLS = {0x00FD, 0x0204, 0x00D6, 0x0203, 0x027E, 0x00BD, 0x0201, 0x00BE, 0x0205, 0x0006, 0x0207, 0x04BC, 0x0221}


def excel_layout(data):
    """The stream laid out as Excel lays it out: each worksheet's Row records in blocks of 32
    followed by their cells and a DBCell record, and an Index record after the BOF pointing
    at every DBCell. Written here, independently of the engine."""
    recs = []
    pos = 0
    while pos + 4 <= len(data):
        rt, ln = struct.unpack_from("<HH", data, pos)
        if rt == 0 and ln == 0:
            break  # xlwt's padding
        recs.append([rt, bytes(data[pos + 4:pos + 4 + ln])])
        pos += 4 + ln
    # Split into the globals and the sheets (BOF .. EOF).
    parts, current = [], []
    for rt, body in recs:
        current.append([rt, body])
        if rt == 0x000A:
            parts.append(current)
            current = []
    globals_, sheets = parts[0], parts[1:]

    def laid_out(sheet, start):
        head, rows, cells, tail = [], {}, {}, []
        for rt, body in sheet:
            if rt == 0x0208:
                rows[struct.unpack_from("<H", body)[0]] = body
            elif rt in CELLS:
                cells.setdefault(struct.unpack_from("<H", body)[0], []).append((rt, body))
            elif rows or cells:
                tail.append((rt, body))
            else:
                head.append((rt, body))
        order = sorted(set(rows) | set(cells))
        blocks = [order[i:i + 32] for i in range(0, len(order), 32)]
        index_size = 4 + 16 + 4 * len(blocks)
        out = bytearray()
        out += struct.pack("<HH", head[0][0], len(head[0][1])) + head[0][1]
        index_at = len(out)
        out += bytes(index_size)
        for rt, body in head[1:]:
            out += struct.pack("<HH", rt, len(body)) + body
        dbcells = []
        for block in blocks:
            first_row = len(out)
            for r in block:
                out += struct.pack("<HH", 0x0208, 16) + rows[r]
            firsts = []
            for r in block:
                if r in cells:
                    firsts.append(len(out))
                    for rt, body in cells[r]:
                        out += struct.pack("<HH", rt, len(body)) + body
            offsets, previous = [], first_row + 20
            for f in firsts:
                offsets.append(f - previous)
                previous = f
            dbcells.append(start + len(out))
            body = struct.pack("<I", len(out) - first_row) + b"".join(struct.pack("<H", o) for o in offsets)
            out += struct.pack("<HH", 0x00D7, len(body)) + body
        for rt, body in tail:
            out += struct.pack("<HH", rt, len(body)) + body
        struct.pack_into("<HHIIII", out, index_at, 0x020B, index_size - 4, 0, order[0], order[-1] + 1, 0)
        for i, d in enumerate(dbcells):
            struct.pack_into("<I", out, index_at + 20 + 4 * i, d)
        return out

    glob = bytearray()
    bound = []
    for rt, body in globals_:
        if rt == 0x0085:
            bound.append(len(glob))
        glob += struct.pack("<HH", rt, len(body)) + body
    stream = bytearray(glob)
    for n, sheet in enumerate(sheets):
        struct.pack_into("<I", stream, bound[n] + 4, len(stream))
        stream += laid_out(sheet, len(stream))
    assert len(stream) <= len(data), "the laid-out stream no longer fits"
    data[:] = stream + bytes(len(data) - len(stream))


def numbers_source(target):
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Numbers")
    ws.write(0, 0, 1.5)
    ws.write(1, 1, 2)
    wb.add_sheet("After").write(0, 0, 3)
    wb.save(target)


def without_sst(data):
    """The stream with its (empty) shared string table removed, sheet offsets moved back."""
    out, removed, bound = bytearray(), 0, []
    pos = 0
    while pos + 4 <= len(data):
        rt, ln = struct.unpack_from("<HH", data, pos)
        if rt in (0x00FC, 0x00FF):
            removed += 4 + ln
        else:
            if rt == 0x0085:
                bound.append(len(out))
            out += data[pos:pos + 4 + ln]
        pos += 4 + ln
    for at in bound:
        struct.pack_into("<I", out, at + 4, struct.unpack_from("<I", out, at + 4)[0] - removed)
    data[:] = out + bytes(len(data) - len(out))


def shared_2d_source(target):
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Grid")
    for r in range(4):
        ws.write(r, 0, r + 1)
        ws.write(r, 1, xlwt.Formula("A%d*2" % (r + 1)))
        ws.write(r, 2, xlwt.Formula("B%d*2" % (r + 1)))
    wb.add_sheet("After").write(0, 0, "after")
    wb.save(target)


def shared_2d(data):
    """B1:C4 made one shared formula two columns wide, as Excel writes a filled block: every
    cell's tokens a PtgExp pointing at B1, and a ShrFmla after B1's Formula record holding the
    tokens relative to each cell (the cell to the left, times 2)."""
    out, bound, sheet = bytearray(), [], -1
    pos = 0
    tokens = bytes.fromhex("4c0000ffc01e020005")  # PtgRefN (same row, column -1), PtgInt 2, PtgMul
    while pos + 4 <= len(data):
        rt, ln = struct.unpack_from("<HH", data, pos)
        if rt == 0 and ln == 0:
            break
        body = bytes(data[pos + 4:pos + 4 + ln])
        pos += 4 + ln
        if rt == 0x0809:
            sheet += 1
        if rt == 0x0085:
            bound.append(len(out))
        if rt == 0x0809 and sheet > 0:
            struct.pack_into("<I", out, bound[sheet - 1] + 4, len(out))
        if rt == 0x0006 and sheet == 1:
            head = bytearray(body[:20])
            struct.pack_into("<H", head, 14, struct.unpack_from("<H", head, 14)[0] | 0x0008)  # fShrFmla
            body = bytes(head) + struct.pack("<HBHH", 5, 0x01, 0, 1)
            out += struct.pack("<HH", rt, len(body)) + body
            if struct.unpack_from("<HH", head) == (0, 1):
                shr = struct.pack("<HHBBBBH", 0, 3, 1, 2, 0, 8, len(tokens)) + tokens
                out += struct.pack("<HH", 0x04BC, len(shr)) + shr
            continue
        out += struct.pack("<HH", rt, ln) + body
    assert len(out) <= len(data)
    data[:] = out + bytes(len(data) - len(out))


def odd_records_source(target):
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Odd")
    styled = xlwt.easyxf("font: bold on")
    ws.write(0, 0, "first")
    ws.write(1, 1, None, styled)  # Blank B2
    ws.write(1, 2, "text")        # C2, made a second record of B2
    ws.write(1, 3, "after")
    for c in range(1, 5):
        ws.write(2, c, None, styled)  # MulBlank B3:E3
    ws.write(2, 5, "over")            # F3, made a second record of D3
    ws.write(3, 0, "cut")             # A4, made a Label whose count runs past it
    ws.write(3, 1, 1.2345678901234)   # B4 (a Number record), the same
    ws.write(5, 0, "below")
    wb.add_sheet("After").write(0, 0, "after")
    wb.save(target)


def odd_records(data):
    """Two records for one cell, as some writers leave them (a Blank then a LabelSst for B2; a
    MulBlank B3:E3 then a LabelSst for D3), and Label records whose character count runs past
    the record (A4 declares 5 characters and holds 1, B4 declares 40 and holds 5). Every
    change keeps the record's length."""
    for pos, rt, ln in records(data):
        if rt == 0x00FD:
            row, col = struct.unpack_from("<HH", data, pos + 4)
            if (row, col) == (1, 2):
                struct.pack_into("<H", data, pos + 6, 1)
            elif (row, col) == (2, 5):
                struct.pack_into("<H", data, pos + 6, 3)
            elif (row, col) == (3, 0):
                struct.pack_into("<HHHHHHB1s", data, pos, 0x0204, 10, 3, 0, struct.unpack_from("<H", data, pos + 8)[0],
                                 5, 0, b"c")
        elif rt == 0x0203:
            xf = struct.unpack_from("<H", data, pos + 8)[0]
            struct.pack_into("<HHHHHHB5s", data, pos, 0x0204, 14, 3, 1, xf, 40, 0, b"short")


def soffice_convert(sources, outdir, filter_name):
    soffice = shutil.which("soffice")
    with tempfile.TemporaryDirectory() as tmp:
        # Formulas are recalculated on loading, so that the cached results LibreOffice saves
        # are real ones (strings included), not xlsxwriter's placeholders.
        os.makedirs(f"{tmp}/profile/user")
        with open(f"{tmp}/profile/user/registrymodifications.xcu", "w") as f:
            f.write(RECALC)
        subprocess.run([soffice, f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", filter_name, "--outdir", outdir] + sources,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def records(stream):
    """[(offset, type, length)] of a BIFF stream."""
    out, pos = [], 0
    while pos + 4 <= len(stream):
        rt, ln = struct.unpack_from("<HH", stream, pos)
        out.append((pos, rt, ln))
        pos += 4 + ln
    return out


def patched(source, target, change):
    """A copy of source whose Workbook stream is change(bytes) (same length)."""
    if source != target:
        shutil.copyfile(source, target)
    ole = olefile.OleFileIO(target, write_mode=True)
    data = bytearray(ole.openstream("Workbook").read())
    change(data)
    ole.write_stream("Workbook", bytes(data))
    ole.close()


def bad_inputs(good):
    def filepass(data):
        # The WriteAccess record becomes a FILEPASS of the same length.
        for pos, rt, ln in records(data):
            if rt == 0x005C:
                struct.pack_into("<H", data, pos, 0x002F)
                return
        raise SystemExit("no WriteAccess record")

    def past_end(data):
        # A sheet's Dimensions record claims more bytes than the stream has.
        for pos, rt, ln in records(data):
            if rt == 0x0200:
                struct.pack_into("<H", data, pos + 2, 0xFFF0)
                return

    def sst_cut(data):
        # The shared string table claims far more strings than it holds.
        for pos, rt, ln in records(data):
            if rt == 0x00FC:
                struct.pack_into("<I", data, pos + 8, 0x00FFFFFF)
                return

    def no_bof(data):
        struct.pack_into("<H", data, 0, 0x1234)

    patched(good, path("bad_filepass.xls"), filepass)
    patched(good, path("bad_past_end.xls"), past_end)
    patched(good, path("bad_sst.xls"), sst_cut)
    patched(good, path("bad_no_bof.xls"), no_bof)


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        mixed(os.path.join(tmp, "lo_mixed.xlsx"))
        soffice_convert([os.path.join(tmp, "lo_mixed.xlsx")], tmp, "xls")
        shutil.copyfile(os.path.join(tmp, "lo_mixed.xls"), path("lo_mixed.xls"))
    # LibreOffice no longer writes BIFF5: a "Book" stream opening with a BIFF5 BOF, in the
    # hand-built container of the .xlsx fixtures.
    make_fixtures.OUT = OUT
    make_fixtures.compound_file("bad_biff5.xls", [("Book", struct.pack("<HHHHHH", 0x0809, 8, 0x0500, 5, 0, 0))])
    # Excel 4.0 (BIFF4): a BOF of its own record type, in a Book stream and as a file of its
    # own (as Excel 4.0 wrote it, records straight into the file).
    biff4_bof = struct.pack("<HHHHH", 0x0409, 6, 0, 0x0100, 0)
    make_fixtures.compound_file("bad_biff4.xls", [("Book", biff4_bof)])
    with open(path("bad_biff4_raw.xls"), "wb") as f:
        f.write(biff4_bof + struct.pack("<HH", 0x000A, 0))
    xlwt_book(path("xlwt_1904.xls"))
    shared_2d_source(path("shared_2d.xls"))
    patched(path("shared_2d.xls"), path("shared_2d.xls"), shared_2d)
    numbers_source(path("no_sst.xls"))
    patched(path("no_sst.xls"), path("no_sst.xls"), without_sst)
    excel_layout_source(path("excel_layout.xls"))
    patched(path("excel_layout.xls"), path("excel_layout.xls"), excel_layout)
    bad_inputs(path("xlwt_1904.xls"))
    odd_records_source(path("odd_records.xls"))
    patched(path("odd_records.xls"), path("odd_records.xls"), odd_records)
    book = xlrd.open_workbook(path("odd_records.xls")).sheet_by_index(0)
    assert [book.cell_value(*c) for c in ((1, 1), (2, 3), (3, 0), (3, 1), (5, 0))] == ["text", "over", "c", "short", "below"]


if __name__ == "__main__":
    main()
