#!/usr/bin/python3
"""Makes the fixtures of the tests of parts beside a sheet (drawings, comments, pivot tables)
with programs other than ours, into tests/data/xlsx:

parts_objects.xlsx (xlsxwriter): on Data, pictures placed "move and size" (B3), "move" (D3),
  "don't move" (F3) and a large one from B8 over several cells, a chart at H10, a text box at
  H2, a comment on C5 (comments part and VML box).
parts_openpyxl.xlsx (openpyxl): comments on B2 and D4 (openpyxl's own comments part and VML,
  which binds its prefixes again on every shape).
parts_pivot.xlsx (LibreOffice through UNO): a pivot table of Data!A1:C7 at Data!F10, with a
  report filter above it.

Run: /usr/bin/python3 tests/workbook/make_part_fixtures.py   (the outputs are committed)
"""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
import openpyxl.comments
import xlsxwriter

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xlsx")
TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools")


def picture(tmp):
    path = os.path.join(tmp, "red.png")
    subprocess.run(["convert", "-size", "64x32", "xc:red", path], check=True)
    return path


def objects(target, png):
    wb = xlsxwriter.Workbook(target)
    ws = wb.add_worksheet("Data")
    for r in range(12):
        for c in range(6):
            ws.write(r, c, r * 10 + c)
    ws.insert_image("B3", png, {"object_position": 1})
    ws.insert_image("D3", png, {"object_position": 2})
    ws.insert_image("F3", png, {"object_position": 3})
    ws.insert_image("B8", png, {"object_position": 1, "x_scale": 3, "y_scale": 3})
    chart = wb.add_chart({"type": "column"})
    chart.add_series({"values": "=Data!$A$1:$A$5"})
    ws.insert_chart("H10", chart)
    ws.insert_textbox("H2", "box")
    ws.write_comment("C5", "note on C5")
    wb.close()


def with_openpyxl(target):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    ws["A1"] = 1
    ws["B2"] = "noted"
    ws["B2"].comment = openpyxl.comments.Comment("a note", "tester")
    ws["D4"] = "noted too"
    ws["D4"].comment = openpyxl.comments.Comment("another note", "tester")
    wb.save(target)


def pivot(target):
    sys.path.insert(0, TOOLS)
    import uno
    from lo_oracle import Office, prop
    from com.sun.star.table import CellAddress
    with Office() as office:
        doc = office.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "Data"
        rows = [["Region", "Kind", "Sales"], ["North", "a", 10], ["South", "b", 20], ["North", "b", 30],
                ["East", "a", 40], ["South", "a", 50], ["East", "b", 60]]
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                cell = sheet.getCellByPosition(c, r)
                if isinstance(v, str):
                    cell.String = v
                else:
                    cell.Value = v
        tables = sheet.getDataPilotTables()
        desc = tables.createDataPilotDescriptor()
        desc.setSourceRange(sheet.getCellRangeByName("A1:C7").RangeAddress)
        fields = desc.getDataPilotFields()
        orientation = "com.sun.star.sheet.DataPilotFieldOrientation"
        fields.getByIndex(0).Orientation = uno.Enum(orientation, "ROW")
        fields.getByIndex(1).Orientation = uno.Enum(orientation, "PAGE")
        data = fields.getByIndex(2)
        data.Orientation = uno.Enum(orientation, "DATA")
        data.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", "SUM")
        at = CellAddress()
        at.Sheet, at.Column, at.Row = 0, 5, 9  # F10
        tables.insertNewByName("Pivot1", at, desc)
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)


def main():
    tmp = tempfile.mkdtemp()
    try:
        png = picture(tmp)
        objects(os.path.join(DATA, "parts_objects.xlsx"), png)
        with_openpyxl(os.path.join(DATA, "parts_openpyxl.xlsx"))
        pivot(os.path.join(DATA, "parts_pivot.xlsx"))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
