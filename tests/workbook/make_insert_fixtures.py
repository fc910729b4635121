#!/usr/bin/python3
"""Makes the fixtures of the insertion tests with programs other than ours.

insert.xlsx (openpyxl): Data (active) holds numbers and formulas of every reference kind
(relative, absolute, mixed, ranges crossing rows and columns, entire rows and columns, the
sheet's last row), a single-cell and a multi-cell array formula, a merged range, a conditional
format, a validation, a hyperlink; Other and Third read Data (sheet-qualified, quoted, 3-D);
defined names and a print area name Data.
insert_shared.xlsx: the same with B1:B10 as one shared formula, written by hand into openpyxl's
part (none of the producers here writes shared formulas, which Excel writes all the time).
insert_table.xlsx (xlsxwriter): a table with a calculated column, and formulas reading it.
insert_edge.xlsx (openpyxl): values on the sheet's last row and last column.

Run: /usr/bin/python3 tests/workbook/make_insert_fixtures.py   (the outputs are committed)
"""
import os
import re
import zipfile

import openpyxl
import xlsxwriter
from openpyxl.formatting.rule import FormulaRule
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xlsx")


def insert_xlsx(target):
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "Data"
    bold = Font(bold=True)
    for r in range(1, 11):
        data.cell(r, 1, r)
        data.cell(r, 2, f"=A{r}*2")
    data["A1"].font = bold  # a formatted row above an insertion at row 2
    data["C1"] = "=SUM(A1:A10)"
    data["C2"] = "=SUM(A:A)"
    data["C3"] = "=A$5+$A3"
    data["C4"] = "=SUM(2:3)"
    data["C5"] = "=A10"
    data["C6"] = "=SUM(A3:B4)"
    data["C7"] = "=SUM($A$5:A1048576)"
    data["C8"] = '=IF(A2>1,"A2","no")&COUNTA(B:C)'
    data["C9"] = "=Other!A1+1"
    data["D1"] = "=A1048576"
    data["D2"] = "=SUM(A1:A2 A2:A3)"
    # Array formulas as openpyxl 3.0 writes them.
    data["E1"] = "=SUM(A1:A3*B1:B3)"
    data.formula_attributes["E1"] = {"t": "array", "ref": "E1"}
    data["G11"] = "=A1:A2*10"
    data.formula_attributes["G11"] = {"t": "array", "ref": "G11:G12"}
    data["F5"] = "merged"
    data.merge_cells("F5:F7")
    data.conditional_formatting.add("A1:A10", FormulaRule(formula=["A1>5"], fill=PatternFill("solid", fgColor="FFFF00")))
    dv = DataValidation(type="whole", operator="between", formula1="$A$1", formula2="$A$10")
    data.add_data_validation(dv)
    dv.add("B1:B10")
    data["A2"].hyperlink = "#Other!A1"

    other = wb.create_sheet("Other")
    other["A1"] = "=Data!A5"
    other["A2"] = "=SUM(Data!A2:A6)"
    other["A3"] = "=Data!A1048576"
    other["A4"] = "='Data'!$B$7"
    other["A5"] = "=SUM(Data!A:A)"
    other["A6"] = "=Total"
    other["A7"] = "=SUM(Data!3:4)"
    other["A8"] = "=SUM(Data!B1:B3)"
    other["A9"] = "=Data!C1"
    third = wb.create_sheet("Third")
    third["A1"] = "=SUM(Data:Other!A1)"
    third["A2"] = "=Data!$A$8*Other!A1"

    wb.defined_names.append(DefinedName("Total", attr_text="SUM(Data!$A$1:$A$10)"))
    wb.defined_names.append(DefinedName("Fifth", attr_text="Data!$A$5"))
    data.print_area = "A1:G12"
    wb.active = 0
    wb.save(target)


def table_xlsx(target):
    wb = xlsxwriter.Workbook(target)
    sheet = wb.add_worksheet("Prices")
    sheet.add_table("B2:D5", {"name": "Prices", "columns": [
        {"header": "Item"}, {"header": "Price"},
        {"header": "Twice", "formula": "=[@Price]*2"}],
        "data": [["pen", 2], ["ink", 5], ["pad", 7]]})
    sheet.write_formula("F2", "=SUM(Prices[Price])", None, 14)
    sheet.write_formula("F3", "=SUM(C3:C5)", None, 14)
    wb.close()


def edge_xlsx(target):
    wb = openpyxl.Workbook()
    sheet = wb.active
    sheet.title = "Edge"
    sheet["A1"] = "first"
    sheet["B1048576"] = "last row"
    sheet["XFD2"] = "last column"
    wb.save(target)


def shared_variant(source, target):
    """B1 becomes the master of a group B1:B10, B2..B10 its members."""
    with zipfile.ZipFile(source) as zin, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename)
            if item.filename == "xl/worksheets/sheet1.xml":
                xml = data.decode("utf-8")

                def share(m):
                    row = int(m.group(1))
                    if row == 1:
                        return f'<c r="B1"><f t="shared" ref="B1:B10" si="0">A1*2</f>'
                    return f'<c r="B{row}"><f t="shared" si="0"/>'
                xml, n = re.subn(r'<c r="B(\d+)"><f>A\d+\*2</f>', share, xml)
                assert n == 10, n
                data = xml.encode("utf-8")
            zout.writestr(item, data)


def main():
    insert_xlsx(os.path.join(DATA, "insert.xlsx"))
    shared_variant(os.path.join(DATA, "insert.xlsx"), os.path.join(DATA, "insert_shared.xlsx"))
    table_xlsx(os.path.join(DATA, "insert_table.xlsx"))
    edge_xlsx(os.path.join(DATA, "insert_edge.xlsx"))


if __name__ == "__main__":
    main()
