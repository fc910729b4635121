#!/usr/bin/python3
"""Makes the .xls rich-text fixtures with programs other than ours: xlsxwriter writes rich
strings that LibreOffice headless converts to BIFF8 (tests/data/xls/rich.xls: runs in a shared
string table, one string long enough to span CONTINUE records), and phonetic.xls gets a
phonetic reading (ExtRst) written by hand into its shared string table, since LibreOffice does
not write one; rstring.xls holds a cell stored as an RString record (text and runs in the cell's
own record, as some writers store it), written by hand in LibreOffice's workbook stream and put
in a container of our test tools.

Run: /usr/bin/python3 tests/engine/make_rich_fixtures.py   (the outputs are committed)
"""
import os
import shutil
import struct
import sys
import tempfile

import olefile
import xlrd
import xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "workbook"))
import make_fixtures  # noqa: E402  (a hand-built compound file)
import make_xls_fixtures  # noqa: E402  (LibreOffice conversion with its own profile)

DATA = os.path.join(HERE, "..", "data", "xls")

LONG_RUNS = 40        # the long string: 40 runs of 220 characters, bold and plain by turns
LONG_RUN_CHARS = 220  # (8,800 characters: more than one record holds)


def long_run_text(k):
    text = chr(ord("a") + k % 26) * LONG_RUN_CHARS
    return text[:100] + "KEY" + text[103:] if k == 20 else text


def rich_book(target):
    wb = xlsxwriter.Workbook(target)
    ws = wb.add_worksheet("Rich")
    bold = wb.add_format({"bold": True, "color": "red"})
    italic = wb.add_format({"italic": True})
    ws.write_rich_string("A1", bold, "red", " and ", italic, "blue")
    ws.write_rich_string("A2", "plain ", bold, "bold", " tail")
    ws.write_rich_string("A3", bold, "北京", "分公司")
    parts = []
    for k in range(LONG_RUNS):
        parts += [bold, long_run_text(k)] if k % 2 == 0 else [long_run_text(k)]
    ws.write_rich_string("A4", *parts)
    ws.write("A5", "red and blue")  # A1's text, plain
    wb.close()


def phonetic_book(target):
    wb = xlsxwriter.Workbook(target)
    ws = wb.add_worksheet("Strings")
    ws.write("A1", "漢字")
    ws.write("A2", "x" * 40)  # room for the phonetic data
    wb.close()


def with_phonetic(data):
    """漢字 (the first shared string) gets the reading かんじ over both characters, in
    hiragana, left-aligned, font 0; the padding string after it gives up the bytes."""
    for pos, rt, ln in make_xls_fixtures.records(data):
        if rt != 0x00FC:
            continue
        body = data[pos + 4:pos + 4 + ln]
        total, unique = struct.unpack_from("<II", body)
        assert unique == 2, unique
        reading = "かんじ"
        ext = struct.pack("<HHHHHHH", 1, 4 + 6 + 2 * len(reading) + 6, 0, 0x0006, 1, len(reading), len(reading))
        ext += reading.encode("utf-16-le") + struct.pack("<HHH", 0, 0, 2)
        kanji = struct.pack("<HBI", 2, 0x05, len(ext)) + "漢字".encode("utf-16-le") + ext
        pad = 40 - (len(kanji) - (3 + 4))
        new = struct.pack("<II", total, unique) + kanji + struct.pack("<HB", pad, 0) + b"x" * pad
        assert len(new) == ln, (len(new), ln)
        data[pos + 4:pos + 4 + ln] = new
        return
    raise SystemExit("no shared string table")


def rstring_book(target):
    wb = xlsxwriter.Workbook(target)
    ws = wb.add_worksheet("Cells")
    ws.write_rich_string("A1", wb.add_format({"bold": True}), "bold", " plain")  # a bold font
    ws.write("A2", "the rstring cell")
    wb.close()


def with_rstring(data, bold):
    """A2's LabelSst record made an RString record holding "the rstring cell" with "rstring"
    (characters 4 to 10) in the bold font; the offsets behind it (the DBCell, the Index's
    pointer to it) move with it."""
    text = "the rstring cell"
    out, grown = bytearray(), 0
    for pos, rt, ln in make_xls_fixtures.records(bytes(data)):
        body = bytes(data[pos + 4:pos + 4 + ln])
        if rt == 0x00FD and struct.unpack_from("<HH", body) == (1, 0):
            xf = struct.unpack_from("<H", body, 4)[0]
            body = struct.pack("<HHHHB", 1, 0, xf, len(text), 0) + text.encode("latin-1")
            body += struct.pack("<HHHHH", 2, 4, bold, 11, 0)
            rt, grown = 0x00D6, len(body) - ln
        elif rt == 0x00D7 and grown:  # DBCell: back to its first Row record
            body = struct.pack("<I", struct.unpack_from("<I", body)[0] + grown) + body[4:]
        out += struct.pack("<HH", rt, len(body)) + body
    assert grown
    for pos, rt, ln in make_xls_fixtures.records(bytes(out)):
        if rt == 0x020B:  # Index: the DBCells' stream offsets
            for at in range(pos + 4 + 16, pos + 4 + ln, 4):
                struct.pack_into("<I", out, at, struct.unpack_from("<I", out, at)[0] + grown)
    return bytes(out)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        rich_book(os.path.join(tmp, "rich.xlsx"))
        phonetic_book(os.path.join(tmp, "phonetic.xlsx"))
        rstring_book(os.path.join(tmp, "rstring.xlsx"))
        make_xls_fixtures.soffice_convert([os.path.join(tmp, name + ".xlsx") for name in ("rich", "phonetic", "rstring")], tmp, "xls")
        shutil.copyfile(os.path.join(tmp, "rich.xls"), os.path.join(DATA, "rich.xls"))
        shutil.copyfile(os.path.join(tmp, "phonetic.xls"), os.path.join(DATA, "phonetic.xls"))
        source = os.path.join(tmp, "rstring.xls")
        book = xlrd.open_workbook(source, formatting_info=True)
        bold = next(i for i, f in enumerate(book.font_list) if f.weight >= 700)
        stream = olefile.OleFileIO(source).openstream("Workbook").read()
        make_fixtures.OUT = DATA
        make_fixtures.compound_file("rstring.xls", [("Workbook", with_rstring(stream, bold))])
    phonetic = os.path.join(DATA, "phonetic.xls")
    make_xls_fixtures.patched(phonetic, phonetic, with_phonetic)
    assert xlrd.open_workbook(phonetic).sheet_by_index(0).cell_value(0, 0) == "漢字"
    book = xlrd.open_workbook(os.path.join(DATA, "rich.xls"), formatting_info=True)
    runs = book.sheet_by_index(0).rich_text_runlist_map
    assert len(runs[(3, 0)]) >= LONG_RUNS, runs[(3, 0)]
    sheet = xlrd.open_workbook(os.path.join(DATA, "rstring.xls"), formatting_info=True).sheet_by_index(0)
    assert sheet.cell_value(1, 0) == "the rstring cell" and len(sheet.rich_text_runlist_map[(1, 0)]) == 2


if __name__ == "__main__":
    main()
