#!/usr/bin/python3
"""Makes the XML Spreadsheet 2003 fixtures (tests/data/xmlss):

- lo_export.xls: LibreOffice headless reads a CSV (texts, numbers, a date, a truth value,
  formulas, an empty row, gaps) and saves it as XML Spreadsheet 2003 ("MS Excel 2003 XML"),
  named .xls as business systems export them. (LibreOffice 7.4 fails to export workbooks
  read from .xlsx in this format, so the source is CSV.)
- excel_style.xml: written out here by hand in the form Excel writes: styles with number
  formats, the active sheet, a hidden sheet, explicit row and cell indexes, a merged range,
  R1C1 formulas with their values, an array formula, declared table sizes, a comment.

Run: /usr/bin/python3 tests/workbook/make_xmlss_fixtures.py   (the outputs are committed)
"""
import os
import shutil
import subprocess
import tempfile

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xmlss")

CSV = 'text,5,2.5,TRUE\n2024-03-01,=B1*2,"=A1&""!""",北京\n,,\n"after a gap",,x\n'

EXCEL_STYLE = """<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel">
  <ActiveSheet>1</ActiveSheet>
 </ExcelWorkbook>
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal"><Alignment ss:Vertical="Bottom"/></Style>
  <Style ss:ID="s21"><NumberFormat ss:Format="Short Date"/></Style>
  <Style ss:ID="s22"><NumberFormat ss:Format="@"/></Style>
 </Styles>
 <Worksheet ss:Name="Hidden">
  <Table ss:ExpandedColumnCount="1" ss:ExpandedRowCount="1" x:FullColumns="1" x:FullRows="1">
   <Row><Cell><Data ss:Type="String">secret</Data></Cell></Row>
  </Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Visible>SheetHidden</Visible>
  </WorksheetOptions>
 </Worksheet>
 <Worksheet ss:Name="Orders">
  <Table ss:ExpandedColumnCount="5" ss:ExpandedRowCount="6" x:FullColumns="1" x:FullRows="1">
   <Column ss:Width="80"/>
   <Row>
    <Cell><Data ss:Type="String">Item</Data></Cell>
    <Cell><Data ss:Type="String">Qty</Data></Cell>
    <Cell ss:Index="4"><Data ss:Type="String">Date</Data></Cell>
   </Row>
   <Row>
    <Cell><Data ss:Type="String">pen &amp; ink</Data><Comment ss:Author="A"><ss:Data xmlns="http://www.w3.org/TR/REC-html40"><B>note</B></ss:Data></Comment></Cell>
    <Cell><Data ss:Type="Number">3</Data></Cell>
    <Cell ss:Formula="=RC[-1]*2"><Data ss:Type="Number">6</Data></Cell>
    <Cell ss:StyleID="s21"><Data ss:Type="DateTime">2024-03-01T00:00:00.000</Data></Cell>
    <Cell ss:StyleID="s22"><Data ss:Type="String">007</Data></Cell>
   </Row>
   <Row ss:Index="4">
    <Cell ss:MergeAcross="1" ss:MergeDown="1"><Data ss:Type="String">merged</Data></Cell>
    <Cell ss:Index="4"><Data ss:Type="Boolean">1</Data></Cell>
    <Cell><Data ss:Type="Error">#N/A</Data></Cell>
   </Row>
   <Row ss:Index="6">
    <Cell ss:ArrayRange="RC:RC[1]" ss:Formula="=R2C2:R2C3"><Data ss:Type="Number">3</Data></Cell>
    <Cell><Data ss:Type="Number">6</Data></Cell>
    <Cell ss:Index="4"><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>rich</B><Font> text</Font></ss:Data></Cell>
   </Row>
  </Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Selected/>
  </WorksheetOptions>
 </Worksheet>
 <Worksheet ss:Name="Empty"/>
</Workbook>
"""


def main():
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, "excel_style.xml"), "w", encoding="utf-8") as f:
        f.write(EXCEL_STYLE)
    with tempfile.TemporaryDirectory() as tmp:
        csv = os.path.join(tmp, "lo_export.csv")
        with open(csv, "w", encoding="utf-8") as f:
            f.write(CSV)
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--infilter=CSV:44,34,76,1", "--convert-to", "xml:MS Excel 2003 XML", "--outdir", tmp, csv],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
        shutil.copy(os.path.join(tmp, "lo_export.xml"), os.path.join(DATA, "lo_export.xls"))


if __name__ == "__main__":
    main()
