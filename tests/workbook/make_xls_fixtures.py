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
    wb.save(target)


RECALC = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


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
        # The last record (the last sheet's EOF) claims more bytes than the stream has.
        pos, rt, ln = records(data)[-1]
        struct.pack_into("<H", data, pos + 2, 200)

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
    xlwt_book(path("xlwt_1904.xls"))
    bad_inputs(path("xlwt_1904.xls"))


if __name__ == "__main__":
    main()
