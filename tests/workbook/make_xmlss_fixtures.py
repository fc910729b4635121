#!/usr/bin/python3
"""Makes the XML Spreadsheet 2003 fixtures (tests/data/xmlss):

- lo_export.xls: LibreOffice headless reads a CSV (texts, numbers, a date, a truth value,
  formulas, an empty row, gaps) and saves it as XML Spreadsheet 2003 ("MS Excel 2003 XML"),
  named .xls as business systems export them. (LibreOffice 7.4 fails to export workbooks
  read from .xlsx in this format, so the source is CSV.)
- excel_style.xml: written out here by hand in the form Excel writes: styles with number
  formats, the active sheet, a hidden sheet, explicit row and cell indexes, a merged range,
  R1C1 formulas with their values, an array formula, declared table sizes, a comment.
- excel_formats.xml: by hand, Excel's named number formats ("Fixed", "Percent", "Short Date",
  ...) and format codes with quoted words and escaped letters, a style that takes its format
  from its parent, and the Default style's format for cells without a style.
- excel_spans.xml: by hand, blank stretches as Excel saves them: rows repeated with ss:Span
  (one with its start tag broken over two lines), ss:Index gaps, x:FullRows, a print area with
  its <NamedCell> children; and rows after a repeat without an index of their own, as other
  producers write them (LibreOffice misplaces those).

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

# Column A names the format, column B holds the value in that format.
FORMATS = [("Fixed", "Number", "3.14"), ("Standard", "Number", "1234.5"), ("Scientific", "Number", "0.00012"),
           ("Percent", "Number", "0.25"), ("Currency", "Number", "3.14"), ("Euro Currency", "Number", "3.14"),
           ("Yes/No", "Number", "1"), ("True/False", "Number", "0"), ("On/Off", "Number", "1"),
           ("General Number", "Number", "3.14"), ("General", "Number", "3.14"),
           ("General Date", "Number", "45000.5"), ("Long Date", "Number", "45000"),
           ("Medium Date", "Number", "45000"), ("Short Date", "Number", "45000"), ("Long Time", "Number", "0.5"),
           ("Medium Time", "Number", "0.5"), ("Short Time", "Number", "0.5"),
           ('0.00&quot;days&quot;', "Number", "3.14"), ('0.0\\ \\h\\o\\u\\r\\s', "Number", "3.14"),
           ('#,##0.00\\ &quot;€&quot;;[Red]\\-#,##0.00\\ &quot;€&quot;', "Number", "3.14"),
           ("[$-409]d\\-mmm\\-yy;@", "Number", "45000"), ("yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;", "Number", "45000"),
           ("@", "String", "0042")]


def excel_formats():
    styles = "".join(f"""  <Style ss:ID="s{62 + i}">
   <NumberFormat ss:Format="{name}"/>
  </Style>
""" for i, (name, _, _) in enumerate(FORMATS))
    rows = "".join(f"""   <Row>
    <Cell><Data ss:Type="String">{name}</Data></Cell>
    <Cell ss:StyleID="s{62 + i}"><Data ss:Type="{kind}">{value}</Data></Cell>
   </Row>
""" for i, (name, kind, value) in enumerate(FORMATS))
    n = len(FORMATS)
    return f"""<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:o="urn:schemas-microsoft-com:office:office"
 xmlns:x="urn:schemas-microsoft-com:office:excel"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:html="http://www.w3.org/TR/REC-html40">
 <Styles>
  <Style ss:ID="Default" ss:Name="Normal">
   <Alignment ss:Vertical="Bottom"/>
   <Borders/>
   <Font ss:FontName="Calibri" x:Family="Swiss" ss:Size="11" ss:Color="#000000"/>
   <Interior/>
   <NumberFormat/>
   <Protection/>
  </Style>
  <Style ss:ID="m1" ss:Name="Dates">
   <NumberFormat ss:Format="Short Date"/>
  </Style>
  <Style ss:ID="s99" ss:Parent="m1">
   <Font ss:FontName="Calibri" x:Family="Swiss" ss:Size="11" ss:Bold="1"/>
  </Style>
{styles} </Styles>
 <Worksheet ss:Name="Formats">
  <Table ss:ExpandedColumnCount="2" ss:ExpandedRowCount="{n + 1}" x:FullColumns="1"
   x:FullRows="1" ss:DefaultRowHeight="15">
{rows}   <Row>
    <Cell><Data ss:Type="String">inherited</Data></Cell>
    <Cell ss:StyleID="s99"><Data ss:Type="Number">45000</Data></Cell>
   </Row>
  </Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Selected/>
   <ProtectObjects>False</ProtectObjects>
   <ProtectScenarios>False</ProtectScenarios>
  </WorksheetOptions>
 </Worksheet>
</Workbook>
"""


EXCEL_SPANS = """<?xml version="1.0"?>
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
  <Style ss:ID="s63">
   <Interior ss:Color="#FFFF00" ss:Pattern="Solid"/>
  </Style>
 </Styles>
 <Worksheet ss:Name="List">
  <Names>
   <NamedRange ss:Name="Print_Area" ss:RefersTo="=List!R1C1:R6C3"/>
  </Names>
  <Table ss:ExpandedColumnCount="3" ss:ExpandedRowCount="17" x:FullColumns="1"
   x:FullRows="1" ss:DefaultRowHeight="15">
   <Column ss:AutoFitWidth="0" ss:Width="90"/>
   <Row ss:AutoFitHeight="0">
    <Cell><Data ss:Type="String">Name</Data><NamedCell ss:Name="Print_Area"/></Cell>
    <Cell><Data ss:Type="String">Qty</Data><NamedCell ss:Name="Print_Area"/></Cell>
   </Row>
   <Row ss:AutoFitHeight="0" ss:Span="3"/>
   <Row ss:Index="6" ss:AutoFitHeight="0">
    <Cell><Data ss:Type="String">total</Data><NamedCell ss:Name="Print_Area"/></Cell>
    <Cell ss:Formula="=SUM(R[-5]C:R[-1]C)"><Data ss:Type="Number">0</Data><NamedCell
      ss:Name="Print_Area"/></Cell>
   </Row>
   <Row ss:Index="8" ss:AutoFitHeight="0" ss:Height="20.25" ss:StyleID="s63"
    ss:Span="2"/>
   <Row ss:AutoFitHeight="0">
    <Cell><Data ss:Type="String">after</Data></Cell>
   </Row>
   <Row ss:Index="13" ss:AutoFitHeight="0" ss:Span="3"/>
   <Row ss:AutoFitHeight="0">
    <Cell><Data ss:Type="String">end</Data></Cell>
   </Row>
  </Table>
  <WorksheetOptions xmlns="urn:schemas-microsoft-com:office:excel">
   <Selected/>
   <ProtectObjects>False</ProtectObjects>
   <ProtectScenarios>False</ProtectScenarios>
  </WorksheetOptions>
 </Worksheet>
</Workbook>
"""


def main():
    os.makedirs(DATA, exist_ok=True)
    with open(os.path.join(DATA, "excel_style.xml"), "w", encoding="utf-8") as f:
        f.write(EXCEL_STYLE)
    with open(os.path.join(DATA, "excel_formats.xml"), "w", encoding="utf-8") as f:
        f.write(excel_formats())
    with open(os.path.join(DATA, "excel_spans.xml"), "w", encoding="utf-8") as f:
        f.write(EXCEL_SPANS)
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
