#!/usr/bin/python3
"""Makes the fixtures of the sheet operation tests with programs other than ours: xlsxwriter
writes sheet_ops.xlsx (tests/data/xlsx) and LibreOffice headless saves it as BIFF8
(tests/data/xls/sheet_ops.xls).

Sheets: Summary (formulas reading the others), Data (active: numbers, a table, a comment, a
chart, a sheet-scoped name, a print area, a merged range), Hidden (hidden), Notes.
sheet_ops_chart.xlsx: a chart on Front reads Back, which a deletion must not leave dangling.
sheet_names.xls: names of Data's own that formulas and names elsewhere use (Data!LocalRate in
Summary, in the workbook's name UsesLocal, LocalTwo on Data itself), and a later name of the
workbook (AfterAll) whose number moves when Data's go.

Run: /usr/bin/python3 tests/workbook/make_sheet_ops_fixtures.py   (the outputs are committed)
"""
import os
import shutil
import subprocess
import tempfile

import xlsxwriter

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def xlsx(target):
    wb = xlsxwriter.Workbook(target)
    summary = wb.add_worksheet("Summary")
    data = wb.add_worksheet("Data")
    hidden = wb.add_worksheet("Hidden")
    notes = wb.add_worksheet("Notes")
    data.activate()
    hidden.hide()

    for i, v in enumerate([10, 20, 30]):
        data.write_number(1 + i, 1, v)  # B2:B4
    data.write_string("A1", "Data sheet")
    data.write_comment("B2", "a note on B2")
    data.add_table("D1:E3", {"name": "Prices", "columns": [{"header": "Item"}, {"header": "Price"}],
                             "data": [["pen", 2], ["ink", 5]]})
    chart = wb.add_chart({"type": "column"})
    chart.add_series({"values": "=Data!$B$2:$B$4"})
    data.insert_chart("G2", chart)
    data.merge_range("A6:B7", "merged", None)
    data.print_area("A1:E7")
    wb.define_name("Data!LocalRate", "=Data!$B$2")
    wb.define_name("Total", "=SUM(Data!$B$2:$B$4)")
    wb.define_name("NoteCell", "=Notes!$A$1")

    summary.write_formula("A1", "=Data!B2*2", None, 20)
    summary.write_formula("A2", "=SUM(Data!B2:B4)", None, 60)
    summary.write_formula("A3", '=Notes!A1&"x"', None, "notex")
    summary.write_formula("A4", "='Data'!B3+1", None, 21)
    summary.write_formula("A5", "=Total", None, 60)
    summary.write_formula("A6", "=NoteCell", None, "note")
    summary.write_number("B1", 1)
    summary.write_number("B2", 2)
    summary.write_formula("A7", "=SUM(B1:B2)", None, 3)
    hidden.write_string("A1", "hidden value")
    notes.write_string("A1", "note")
    notes.write_formula("A2", "=Summary!B1+Data!B4", None, 31)
    wb.close()


def chart_elsewhere(target):
    wb = xlsxwriter.Workbook(target)
    front = wb.add_worksheet("Front")
    back = wb.add_worksheet("Back")
    for i, v in enumerate([1, 2, 3]):
        back.write_number(i, 0, v)
    chart = wb.add_chart({"type": "line"})
    chart.add_series({"values": "=Back!$A$1:$A$3"})
    front.insert_chart("B2", chart)
    front.write_string("A1", "front")
    wb.close()


def names(target):
    wb = xlsxwriter.Workbook(target)
    summary = wb.add_worksheet("Summary")
    data = wb.add_worksheet("Data")
    notes = wb.add_worksheet("Notes")
    data.write_number("B2", 7)
    data.write_number("B3", 5)
    notes.write_string("A1", "note")
    wb.define_name("Data!LocalRate", "=Data!$B$2")
    wb.define_name("Data!LocalTwo", "=Data!$B$3")
    wb.define_name("AfterAll", "=Notes!$A$1")
    wb.define_name("UsesLocal", "=Data!LocalRate*2")
    summary.write_formula("A1", "=Data!LocalRate+1", None, 8)
    summary.write_formula("A2", "=AfterAll", None, "note")
    summary.write_formula("A3", "=UsesLocal", None, 14)
    data.write_formula("C1", "=LocalTwo", None, 5)
    notes.write_formula("B1", '=AfterAll&"!"', None, "note!")
    wb.close()


def xls(source, target):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", "xls:MS Excel 97", "--outdir", tmp, source],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
        shutil.copy(os.path.join(tmp, os.path.splitext(os.path.basename(source))[0] + ".xls"), target)


if __name__ == "__main__":
    x = os.path.join(DATA, "xlsx", "sheet_ops.xlsx")
    xlsx(x)
    chart_elsewhere(os.path.join(DATA, "xlsx", "sheet_ops_chart.xlsx"))
    xls(x, os.path.join(DATA, "xls", "sheet_ops.xls"))
    with tempfile.TemporaryDirectory() as tmp:
        names(os.path.join(tmp, "sheet_names.xlsx"))
        xls(os.path.join(tmp, "sheet_names.xlsx"), os.path.join(DATA, "xls", "sheet_names.xls"))
