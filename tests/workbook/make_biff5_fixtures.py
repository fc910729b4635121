#!/usr/bin/python3
"""Makes the Excel 5.0/95 (BIFF5) fixtures in tests/data/xls with programs other than ours:
openpyxl describes a workbook, gnumeric's ssconvert writes it as Excel 95
(Gnumeric_Excel:excel_biff7). ssconvert always declares code page 1252, so the CJK workbooks
are written with ASCII stand-ins of the same byte length, then their texts are put in place
in the code page's bytes and the CodePage record set to it (936 GBK, 950 Big5); and one
stream is renamed BOOK in the compound file's directory, as some writers spell it.

Run: /usr/bin/python3 tests/workbook/make_biff5_fixtures.py   (the outputs are committed)
"""
import datetime
import os
import struct
import subprocess
import tempfile

import olefile
import openpyxl
import xlrd

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xls")


def ssconvert(source, target):
    subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", source, target], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def latin(target):
    """Sheets: Notes, Data (active; 60 rows, so two row blocks), After."""
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "Notes"
    notes["A1"] = "first sheet"
    ws = wb.create_sheet("Data")
    ws["A1"] = "plain"
    ws["A2"] = 5
    ws["A3"] = 2.5
    ws["A4"] = "café 50 €"
    ws["A5"] = "  padded  "
    ws["B1"] = datetime.date(2024, 2, 29)
    ws["B1"].number_format = "yyyy-mm-dd"
    ws["C1"] = True
    ws["C2"] = '="a"&"b"'
    ws["C3"] = "=1+1"
    ws["E1"] = "007"
    ws["E1"].number_format = "@"
    for c in range(1, 7):
        ws.cell(11, c, c)  # a row of small numbers
    for r in range(20, 61):
        ws.cell(r, 1, "row %d" % r)
        ws.cell(r, 2, r * 1.5)
    after = wb.create_sheet("After")
    for r in range(1, 6):
        after.cell(r, 1, "after %d" % r)
    wb.active = 1
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "latin.xlsx")
        wb.save(source)
        ssconvert(source, target)


def records(stream):
    pos = 0
    while pos + 4 <= len(stream):
        rt, ln = struct.unpack_from("<HH", stream, pos)
        yield pos, rt, ln
        pos += 4 + ln


def cjk(target, code_page, encoding, sheet, texts):
    """A workbook in a double-byte code page: each text of texts (sheet name and cells) first
    written as an ASCII stand-in of its byte length, then replaced by its bytes."""
    stand_ins = {}

    def stand_in(text):
        data = text.encode(encoding)
        s = ("%s%d" % ("Q", len(stand_ins))).ljust(len(data), "q")
        assert len(s) == len(data)
        stand_ins[s.encode("ascii")] = data
        return s

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = stand_in(sheet)
    for r, text in enumerate(texts, start=1):
        ws.cell(r, 1, stand_in(text))
        ws.cell(r, 2, r)
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "cjk.xlsx")
        wb.save(source)
        ssconvert(source, target)
    ole = olefile.OleFileIO(target, write_mode=True)
    data = bytearray(ole.openstream("Book").read())
    for pos, rt, ln in records(data):
        if rt == 0x0042:
            struct.pack_into("<H", data, pos + 4, code_page)
        elif rt in (0x0204, 0x0085):
            body = bytes(data[pos + 4:pos + 4 + ln])
            for old, new in stand_ins.items():
                at = body.find(old)
                if at >= 0:
                    data[pos + 4 + at:pos + 4 + at + len(old)] = new
    ole.write_stream("Book", bytes(data))
    ole.close()


def rename_stream(path, old, new):
    """Renames a root-level stream in the directory (same length, so the entry keeps its
    place in the directory's tree)."""
    assert len(old) == len(new)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    name = old.encode("utf-16-le")
    at = data.find(name + b"\0\0")
    assert at > 0 and data.find(name + b"\0\0", at + 1) < 0
    data[at:at + len(name)] = new.encode("utf-16-le")
    with open(path, "wb") as f:
        f.write(data)


def main():
    latin(os.path.join(OUT, "biff5_latin.xls"))
    gbk = os.path.join(OUT, "biff5_cp936.xls")
    cjk(gbk, 936, "gbk", "数据", ["中文字符", "北京分公司", "mixed 中 text", "２０２４年度"])
    big5 = os.path.join(OUT, "biff5_cp950.xls")
    cjk(big5, 950, "big5", "資料", ["繁體中文", "臺北分公司"])
    rename_stream(big5, "Book", "BOOK")
    # What xlrd reads, for the record: the tests compare against it.
    for path in (gbk, big5):
        book = xlrd.open_workbook(path)
        assert book.biff_version == 50, book.biff_version
        print(os.path.basename(path), book.encoding, book.sheet_names(), book.sheet_by_index(0).col_values(0))


if __name__ == "__main__":
    main()
