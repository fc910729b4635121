#!/usr/bin/python3
"""Makes the fixture of the .xls insertion tests: openpyxl describes a workbook that LibreOffice
headless saves as BIFF8 (tests/data/xls/insert.xls), so that its records are LibreOffice's
own: shared formulas, an array formula, names, merged ranges, conditional formats, validations,
hyperlinks, row heights and formats.

Sheets: Data (the one cells are inserted on), Other (formulas and a sheet span reading Data).
insert_edge.xls holds cells on the last row and column, which no insertion may push off.
insert_drawings.xls (xlsxwriter, then LibreOffice): comments, a chart reading the sheet and a
picture, whose anchors move with the cells (or stay, as each shape's flags say); on the sheet
Filtered an autofilter (a hidden name for its range, and a drop-down button per column).

Run: /usr/bin/python3 tests/workbook/make_xls_insert_fixtures.py   (the output is committed)
"""
import os
import shutil
import subprocess
import tempfile

import struct
import zlib

import openpyxl
import xlsxwriter
from openpyxl.formatting.rule import FormulaRule
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation

from make_xls_fixtures import soffice_convert  # LibreOffice headless, recalculating on load

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xls")


def xlsx(target):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    other = wb.create_sheet("Other")
    for r in range(1, 11):
        ws.cell(r, 1, r * 10)
        ws.cell(r, 2, f"=A{r}*2")  # LibreOffice shares it
    ws["C1"] = "=SUM(A1:A10)"
    ws["C2"] = "=$A$3+A$4+$A5"
    ws["C3"] = "=Other!A1"
    ws["C4"] = "=SUM(A:A)"
    ws["C5"] = "=Data!A5"
    ws["C6"] = "=Total"
    ws["C7"] = "=SUM(A5:A65536)"
    ws["C8"] = "=A65535"
    ws["C9"] = "=SUM(B2:B9)"
    ws["D1"] = "=COUNT(A1:I1)"
    ws["D2"] = "=E3&F10"
    ws["D3"] = "=SUM(A3:IV3)"
    ws["E10"] = "tail"
    ws["F10"] = "end"
    ws["J8"] = "=A8:A9*$A$1"
    ws.formula_attributes["J8"] = {"t": "array", "ref": "J8:J9"}
    ws["E3"] = "merged"
    ws.merge_cells("E3:F4")
    ws["H1"] = "link"
    ws["H1"].hyperlink = "http://example.com/"
    ws.conditional_formatting.add("A2:A6", FormulaRule(formula=["A2>$A$5"], fill=PatternFill("solid", start_color="FF0000")))
    dv = DataValidation(type="whole", operator="between", formula1="$A$1", formula2="A3")
    ws.add_data_validation(dv)
    dv.add("G2:G5")
    # Row 3 and column B carry formats that new rows and columns take.
    ws.row_dimensions[3].height = 30
    for c in range(1, 4):
        ws.cell(3, c).fill = PatternFill("solid", start_color="FFFF00")
    ws.column_dimensions["B"].width = 20
    ws["B1"].font = Font(bold=True)
    wb.defined_names.append(DefinedName("Total", attr_text="Data!$A$2:$A$6"))
    wb.defined_names.append(DefinedName("Corner", attr_text="Data!$A$1"))

    other["A1"] = 5
    other["B1"] = "=Data!A3"
    other["B2"] = "=SUM(Data!A2:A6)"
    other["B3"] = "=SUM(Data!A:A)"
    other["B4"] = "=Data!$A$10+Corner"
    other["B5"] = "=Data!A65535"
    other["B6"] = "=SUM(Data!A10:A65536)"
    other["B7"] = "=SUM(Data:Other!A1)"
    other["B8"] = "=Data!B1+Data!C1"
    for r in range(10, 14):
        other.cell(r, 2, f"=Data!A{r - 8}+1")

    wb.save(target)


def edge(target):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Edge"
    ws["A1"] = "first"
    ws["A65536"] = "last row"
    ws["IV1"] = "last column"
    wb.save(target)


def png(target):
    """A 2×2 red picture, written by hand."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"\xff\0\0" * 2 for _ in range(2))
    with open(target, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def drawings(target, picture):
    wb = xlsxwriter.Workbook(target)
    ws = wb.add_worksheet("Data")
    other = wb.add_worksheet("Other")
    for r in range(10):
        ws.write_number(r, 0, (r + 1) * 10)
    ws.write_comment("A5", "note on A5")
    ws.write_comment("C2", "note on C2")
    chart = wb.add_chart({"type": "column"})
    chart.add_series({"values": "=Data!$A$1:$A$10"})
    ws.insert_chart("E2", chart)
    ws.insert_image("E20", picture)
    other.write_formula("A1", "=Data!A5", None, 50)
    filtered = wb.add_worksheet("Filtered")
    filtered.write_row(0, 0, ["Name", "Qty", "Price"])
    for i in range(8):
        filtered.write_row(i + 1, 0, [f"item{i}", i, i * 1.5])
    filtered.autofilter("A1:C9")
    filtered.write_formula("E1", "=SUBTOTAL(9,B2:B9)", None, 28)
    wb.close()


def xls(source, target):
    with tempfile.TemporaryDirectory() as tmp:
        soffice_convert([source], tmp, "xls:MS Excel 97")
        shutil.copy(os.path.join(tmp, os.path.splitext(os.path.basename(source))[0] + ".xls"), target)


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "insert.xlsx")
        xlsx(source)
        xls(source, os.path.join(OUT, "insert.xls"))
        source = os.path.join(tmp, "insert_edge.xlsx")
        edge(source)
        xls(source, os.path.join(OUT, "insert_edge.xls"))
        source = os.path.join(tmp, "insert_drawings.xlsx")
        png(os.path.join(tmp, "red.png"))
        drawings(source, os.path.join(tmp, "red.png"))
        xls(source, os.path.join(OUT, "insert_drawings.xls"))
