#!/usr/bin/python3
"""Makes the replace options' fixtures with programs other than ours: xlsxwriter writes
tests/data/xlsx/options.xlsx (rich strings, a formula, hidden and very hidden sheets, a chart
sheet, sheet names that need quotes) and LibreOffice headless converts it to
tests/data/xls/options.xls; the very hidden state, which neither keeps on its own, is set in
the workbook part and in the BoundSheet8 record by hand.

Run: /usr/bin/python3 tests/engine/make_option_fixtures.py   (the outputs are committed)
"""
import os
import shutil
import struct
import sys
import tempfile
import zipfile

import olefile
import xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "workbook"))
import make_xls_fixtures  # noqa: E402  (LibreOffice conversion with its own profile)

DATA = os.path.join(HERE, "..", "data")


def options_book(target):
    wb = xlsxwriter.Workbook(target)
    data = wb.add_worksheet("Data")
    bold = wb.add_format({"bold": True, "color": "red"})
    italic = wb.add_format({"italic": True})
    cells = {
        "A1": "foo bar foo", "A2": "aaa", "A3": 12345, "A4": 42, "A6": "Straße", "A7": "ＡＢＣ１２３",
        "A8": "Abc", "A9": "qz", "A10": "2023-01-05 report", "A11": "ABC abc", "A12": "中文（全角）",
        "A13": "ｶﾀｶﾅ", "A14": "①", "A15": "secret", "A16": "a\\b",
    }
    for ref, value in cells.items():
        data.write(ref, value)
    data.write_formula("A5", '=CONCATENATE("foo","x")', None, "foox")
    # Rich text: "red" bold red, " and " plain, "blue" italic.
    data.write_rich_string("B1", bold, "red", " and ", italic, "blue")
    data.write("B2", "red and blue")  # the same text, plain
    data.write("C1", "foo")  # a shared string also used by the rich-text tests
    data.activate()
    hidden = wb.add_worksheet("Hidden")
    hidden.write("A1", "secret")
    hidden.hide()
    deep = wb.add_worksheet("Deep")
    deep.write("B2", "secret")
    deep.write("C3", "secret")  # the last cell of a used range that starts at B2
    deep.hide()
    chart = wb.add_chartsheet("Chart")
    c = wb.add_chart({"type": "column"})
    c.add_series({"values": "=Data!$A$3:$A$4"})
    chart.set_chart(c)
    spaced = wb.add_worksheet("My Sheet")
    spaced.write("A1", "secret")
    quoted = wb.add_worksheet("It's")
    quoted.write("A1", "secret")
    wb.close()


def chart_active_book(target):
    """A worksheet and an active chart sheet."""
    wb = xlsxwriter.Workbook(target)
    data = wb.add_worksheet("Data")
    data.write("A1", 1)
    data.write("A2", "secret")
    chart = wb.add_chartsheet("Chart")
    c = wb.add_chart({"type": "column"})
    c.add_series({"values": "=Data!$A$1:$A$1"})
    chart.set_chart(c)
    chart.activate()
    wb.close()


def very_hidden_xlsx(path, name):
    with zipfile.ZipFile(path) as z:
        items = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
        for info, body in items:
            if info.filename == "xl/workbook.xml":
                old = ('<sheet name="%s" sheetId="3" state="hidden"' % name).encode()
                assert old in body, body
                body = body.replace(old, old.replace(b'"hidden"', b'"veryHidden"'))
            z.writestr(info, body)
    os.replace(path + ".tmp", path)


def very_hidden_xls(stream, name):
    pos = 0
    while pos + 4 <= len(stream):
        rt, ln = struct.unpack_from("<HH", stream, pos)
        if rt == 0x0085:  # BoundSheet8: lbPlyPos, hsState, dt, cch, flags, name
            cch, flags = stream[pos + 4 + 6], stream[pos + 4 + 7]
            raw = bytes(stream[pos + 12:pos + 12 + cch * (2 if flags & 1 else 1)])
            if raw.decode("utf-16-le" if flags & 1 else "latin-1") == name:
                stream[pos + 4 + 4] = 2
                return
        pos += 4 + ln
    raise SystemExit("no sheet " + name)


def main():
    xlsx = os.path.join(DATA, "xlsx", "options.xlsx")
    options_book(xlsx)
    with tempfile.TemporaryDirectory() as tmp:
        make_xls_fixtures.soffice_convert([xlsx], tmp, "xls")
        xls = os.path.join(DATA, "xls", "options.xls")
        shutil.copyfile(os.path.join(tmp, "options.xls"), xls)
    make_xls_fixtures.patched(xls, xls, lambda s: very_hidden_xls(s, "Deep"))
    very_hidden_xlsx(xlsx, "Deep")
    chart_active_book(os.path.join(DATA, "xlsx", "chart_active.xlsx"))


if __name__ == "__main__":
    main()
