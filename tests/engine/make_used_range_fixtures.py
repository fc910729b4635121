#!/usr/bin/python3
"""Makes the used-range fixtures, one workbook per format with the same cells, where no
sheet's data starts at A1:

- Report (active): a title margin, so the used range is B2:D6 (texts at B2, C3, D6).
- Lone: one text at B4.

xlsxwriter writes tests/data/xlsx/used_range.xlsx, xlwt tests/data/xls/used_range.xls,
gnumeric's ssconvert the Excel 95 tests/data/xls/used_range_biff5.xls (from the .xlsx), and
tests/data/xmlss/used_range.xml is written here by hand in the form Excel writes.

Run: /usr/bin/python3 tests/engine/make_used_range_fixtures.py   (the outputs are committed)
"""
import os
import subprocess

import xlsxwriter
import xlwt

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
CELLS = {"Report": [(1, 1, "k"), (2, 2, "K"), (5, 3, "k")], "Lone": [(3, 1, "k")]}  # 0-based

XMLSS = """<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal">
   <Alignment ss:Vertical="Bottom"/>
  </Style>
 </Styles>
 <Worksheet ss:Name="Report">
  <Table ss:ExpandedColumnCount="4" ss:ExpandedRowCount="6" x:FullColumns="1"
   x:FullRows="1">
   <Row ss:Index="2">
    <Cell ss:Index="2"><Data ss:Type="String">k</Data></Cell>
   </Row>
   <Row>
    <Cell ss:Index="3"><Data ss:Type="String">K</Data></Cell>
   </Row>
   <Row ss:Index="6">
    <Cell ss:Index="4"><Data ss:Type="String">k</Data></Cell>
   </Row>
  </Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Selected/>
  </WorksheetOptions>
 </Worksheet>
 <Worksheet ss:Name="Lone">
  <Table ss:ExpandedColumnCount="2" ss:ExpandedRowCount="4" x:FullColumns="1"
   x:FullRows="1">
   <Row ss:Index="4">
    <Cell ss:Index="2"><Data ss:Type="String">k</Data></Cell>
   </Row>
  </Table>
 </Worksheet>
</Workbook>
"""


def main():
    xlsx = os.path.join(DATA, "xlsx", "used_range.xlsx")
    wb = xlsxwriter.Workbook(xlsx)
    for name, cells in CELLS.items():
        ws = wb.add_worksheet(name)
        for r, c, text in cells:
            ws.write_string(r, c, text)
    wb.close()

    book = xlwt.Workbook()
    for name, cells in CELLS.items():
        ws = book.add_sheet(name)
        for r, c, text in cells:
            ws.write(r, c, text)
    book.save(os.path.join(DATA, "xls", "used_range.xls"))

    subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", xlsx,
                    os.path.join(DATA, "xls", "used_range_biff5.xls")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    with open(os.path.join(DATA, "xmlss", "used_range.xml"), "w", encoding="utf-8") as f:
        f.write(XMLSS)


if __name__ == "__main__":
    main()
