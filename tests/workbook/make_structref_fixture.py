#!/usr/bin/python3
"""Makes tests/data/xlsx/structured_refs.xlsx: tables whose columns formulas name in every
place a workbook holds formulas. xlsxwriter writes the workbook; zipfile then turns three
cells into a shared formula, gives a table column a totals formula of its own and adds a
calculation chain, which xlsxwriter does not write.
And tests/data/xlsx/structured_refs_blank.xlsx (xlsxwriter): a table column whose name ends in
a blank, "Gender ", named by formulas in the table and beside it.

Run: /usr/bin/python3 tests/workbook/make_structref_fixture.py   (the output is committed)
"""
import os
import zipfile

import xlsxwriter

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xlsx", "structured_refs.xlsx")


def workbook(name):
    wb = xlsxwriter.Workbook(name)
    data = wb.add_worksheet("Data")
    data.add_table("A1:D4", {
        "name": "Sales", "total_row": True,
        "columns": [{"header": "Item", "total_string": "Total"},
                    {"header": "Q1", "total_function": "sum"},
                    {"header": "Q'2 [x]", "total_function": "sum"},
                    {"header": "Sum", "formula": "=Sales[[#This Row],[Q1]]+Sales[[#This Row],[Q''2 '[x']]]",
                     "total_function": "sum"}],
        "data": [["a", 1, 10], ["b", 2, 20]]})
    data.write_formula("F2", "=SUM(Sales[Q1])*10")
    # Another table with a column of the same name: its references must stay.
    data.add_table("H1:I3", {"name": "Costs",
                             "columns": [{"header": "Q1"}, {"header": "Dbl", "formula": "=Costs[[#This Row],[Q1]]*2"}],
                             "data": [[5], [7]]})
    other = wb.add_worksheet("Other")
    other.write_formula("A1", "=SUM(Sales[Q1])")
    other.write_formula("A2", "=Sales[[#Headers],[Q1]]")
    other.write_formula("A3", "=SUM(Sales[[Q1]:[Sum]])")
    other.write_formula("A4", '="Sales[Q1]"&SUM(Costs[Q1])')
    other.write_array_formula("A5:A5", "{=SUM(Sales[Q1]*2)}")
    other.write_formula("A6", "=SUM(Firsts)")
    other.write_formula("A7", "=SUM(sales[q1])")
    for r in range(3):
        other.write_formula(r, 1, "=SUM(Sales[Q1])+ROW()")
    other.conditional_format("A1:A3", {"type": "formula", "criteria": "=A1>SUM(Sales[Q1])",
                                       "format": wb.add_format({"bold": True})})
    other.data_validation("C1", {"validate": "list", "source": "=Sales[Q1]"})
    wb.define_name("Firsts", "=Sales[Q1]")
    plain = wb.add_worksheet("Plain")
    plain.write_formula("A1", "=1+1")
    plain.write("A2", "Sales[Q1]")
    wb.close()


def add_by_hand(src, dst):
    shared = "<f>SUM(Sales[Q1])+ROW()</f>"
    with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
        for item in zin.infolist():
            data = zin.read(item.filename).decode("utf-8")
            if item.filename == "xl/worksheets/sheet2.xml":
                data = data.replace(shared, '<f t="shared" ref="B1:B3" si="0">SUM(Sales[Q1])+ROW()</f>', 1)
                data = data.replace(shared, '<f t="shared" si="0"/>')
            elif item.filename == "xl/worksheets/sheet1.xml":
                data = data.replace("<f>SUBTOTAL(109,[Sum])</f>", "<f>SUM(Sales[[Q1]:[Sum]])</f>")
                # LibreOffice computes references with a table name only: [Q1] stays as the
                # one without, which it shows as #NAME? before and after.
                data = data.replace("<f>SUBTOTAL(109,[Q''2 '[x']])</f>", "<f>SUBTOTAL(109,Sales[Q''2 '[x']])</f>")
            elif item.filename == "xl/tables/table1.xml":
                data = data.replace('name="Sum" totalsRowFunction="sum"', 'name="Sum" totalsRowFunction="custom"')
                data = data.replace("</calculatedColumnFormula>",
                                    "</calculatedColumnFormula><totalsRowFormula>SUM(Sales[[Q1]:[Sum]])</totalsRowFormula>")
            elif item.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace("</Relationships>",
                                    '<Relationship Id="rId99" Type="http://schemas.openxmlformats.org/officeDocument/'
                                    '2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>')
            elif item.filename == "[Content_Types].xml":
                data = data.replace("</Types>", '<Override PartName="/xl/calcChain.xml" ContentType="application/'
                                    'vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>')
            zout.writestr(item, data)
        cells = ['<c r="D2" i="1"/>', '<c r="D3"/>', '<c r="B4"/>', '<c r="C4"/>', '<c r="D4"/>', '<c r="F2"/>',
                 '<c r="I2"/>', '<c r="I3"/>', '<c r="A1" i="2"/>', '<c r="A2"/>', '<c r="A3"/>', '<c r="A4"/>',
                 '<c r="A5" a="1"/>', '<c r="A6"/>', '<c r="A7"/>', '<c r="B1"/>', '<c r="B2"/>', '<c r="B3"/>',
                 '<c r="A1" i="3"/>']
        zout.writestr("xl/calcChain.xml", '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                      '<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                      + "".join(cells) + "</calcChain>")


def trailing_blank(name):
    wb = xlsxwriter.Workbook(name)
    ws = wb.add_worksheet("Members")
    ws.add_table("A1:C3", {
        "name": "Member_Data",
        "columns": [{"header": "Name"}, {"header": "Gender "},
                    {"header": "Label", "formula": '=Member_Data[[#This Row],[Gender ]]&"!"'}],
        "data": [["Ann", "F"], ["Bo", "M"]]})
    ws.write_formula("E1", "=COUNTA(Member_Data[[Gender ]])")
    ws.write_formula("E2", '=COUNTIF(Member_Data[[#Data],[gender ]],"F")')
    ws.write_formula("E3", "=ROWS(Member_Data[[Name]:[Gender ]])")
    ws.write_formula("E4", "=ROWS(Member_Data[[Gender]])")  # no such column: stays as it is
    wb.close()


if __name__ == "__main__":
    trailing_blank(os.path.join(os.path.dirname(OUT), "structured_refs_blank.xlsx"))
    tmp = OUT + ".tmp"
    workbook(tmp)
    add_by_hand(tmp, OUT)
    os.remove(tmp)
