#!/usr/bin/python3
"""Makes the workbook engine's fixtures in tests/data/xlsx with programs other than ours:
xlsxwriter and openpyxl for ordinary workbooks, zipfile with hand-written parts where those
programs cannot produce a feature (shared formulas, calcChain, Strict namespaces, prefixed
elements), and a hand-built compound file for the encrypted and .xls cases.

Run: /usr/bin/python3 tests/workbook/make_fixtures.py   (the outputs are committed)
"""
import datetime
import os
import struct
import zipfile

import openpyxl
import xlsxwriter

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "xlsx")


def path(name):
    return os.path.join(OUT, name)


def values():
    wb = xlsxwriter.Workbook(path("values.xlsx"))
    first = wb.add_worksheet("Notes")
    first.write("A1", "not the active sheet")
    ws = wb.add_worksheet("Main")
    ws.activate()
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    stamp = wb.add_format({"num_format": "yyyy-mm-dd hh:mm:ss"})
    text = wb.add_format({"num_format": "@"})
    bold = wb.add_format({"bold": True})
    ws.write_string("A1", "plain")
    ws.write_number("A2", 5)
    ws.write_number("A3", 2.5)
    ws.write_number("A4", 1000000)
    ws.write_number("A5", 0.1 + 0.2)
    ws.write_number("A6", 1e-7)
    ws.write_number("A7", 1e21)
    ws.write_number("A8", -0.000001)
    ws.write_datetime("B1", datetime.datetime(2024, 2, 29), date)
    ws.write_datetime("B2", datetime.datetime(2024, 2, 29, 13, 45, 30), stamp)
    ws.write_number("B3", 45351, date)  # a plain serial in a date format
    ws.write_boolean("C1", True)
    ws.write_boolean("C2", False)
    ws.write_formula("C3", "=NA()", None, "#N/A")
    ws.write_formula("C4", '="a"&"b"', None, "ab")
    ws.write_formula("C5", "=1+1", None, 2)
    ws.write_rich_string("D1", "rich ", bold, "bold", " text")
    ws.write_string("D2", "中文字符")
    ws.write_string("D3", "emoji 😀 here")
    ws.write_string("D4", "  padded  ")
    ws.write_string("D5", "tab\there")
    ws.write_string("D6", "line\nbreak")
    ws.write_string("D7", "_x0041_ literal")
    ws.write_string("E1", "007", text)
    ws.write_blank("E2", None, text)
    ws.write_blank("F9", None, bold)  # styled, empty: counts in the used range
    ws.merge_range("G1:H2", "merged", bold)
    hidden = wb.add_worksheet("Hidden")
    hidden.write("A1", "hidden sheet")
    hidden.hide()
    chart = wb.add_chart({"type": "column"})
    chart.add_series({"values": "=Main!$A$2:$A$4"})
    cs = wb.add_chartsheet("Chart")
    cs.set_chart(chart)
    wb.close()


def grid():
    # 20,000 cells, half strings (many repeated), half numbers: the many-edits path.
    wb = xlsxwriter.Workbook(path("grid.xlsx"))
    ws = wb.add_worksheet("Grid")
    for r in range(2000):
        for c in range(10):
            if (r + c) % 2:
                ws.write_string(r, c, f"text {(r * 7 + c) % 500}")
            else:
                ws.write_number(r, c, r * 10 + c + (0.25 if c % 3 == 0 else 0))
    wb.close()


def formatted_lines():
    # Formats on whole columns and rows, no cells there: new cells take them, as in Excel.
    wb = xlsxwriter.Workbook(path("formatted_lines.xlsx"))
    ws = wb.add_worksheet("Lines")
    text = wb.add_format({"num_format": "@"})
    date = wb.add_format({"num_format": "yyyy-mm-dd"})
    ws.set_column("C:C", 12, text)
    ws.set_row(4, None, date)  # row 5
    ws.write("A1", "anchor")
    wb.close()


def offset_range():
    # openpyxl: a used range starting at C3, an empty sheet, and a date1904 workbook.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Offset"
    ws["C3"] = "top left"
    ws["E6"] = 42
    wb.create_sheet("Empty")
    wb.save(path("offset.xlsx"))
    wb = openpyxl.Workbook()
    wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    ws = wb.active
    ws["A1"] = datetime.date(2024, 2, 29)
    ws["A1"].number_format = "yyyy-mm-dd"
    wb.save(path("date1904.xlsx"))


def inline_strings():
    # xlsxwriter's constant-memory mode writes inline strings.
    wb = xlsxwriter.Workbook(path("inline.xlsx"), {"constant_memory": True})
    ws = wb.add_worksheet("Inline")
    ws.write_string(0, 0, "inline one")
    ws.write_string(0, 1, " spaced ")
    ws.write_number(1, 0, 7)
    ws.write_string(3, 2, "third")
    wb.close()


def table_and_protection():
    wb = xlsxwriter.Workbook(path("table.xlsx"))
    ws = wb.add_worksheet("Table")
    ws.add_table("B2:D4", {"name": "People", "columns": [{"header": "Name"}, {"header": "Age"}, {"header": "City"}],
                           "data": [["Ann", 31, "Oslo"], ["Bo", 42, "Rome"]]})
    wb.close()
    wb = xlsxwriter.Workbook(path("protected.xlsx"))
    ws = wb.add_worksheet("Locked")
    unlocked = wb.add_format({"locked": False})
    ws.write("A1", "locked")
    ws.write("A2", "open", unlocked)
    ws.protect()
    wb.add_worksheet("Free").write("A1", "free")
    wb.close()
    wb = xlsxwriter.Workbook(path("arrays.xlsx"))
    ws = wb.add_worksheet("Arrays")
    for r in range(3):
        ws.write_number(r, 0, r + 1)
    ws.write_array_formula("B1:B3", "{=A1:A3*2}", None, 2)
    ws.write_array_formula("C1:C1", "{=SUM(A1:A3)}", None, 6)
    wb.close()


CT = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
      '{extra}</Types>')


def package(name, parts):
    with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, data in parts:
            z.writestr(part, data)


def shared_formulas():
    # Hand-written: shared formulas and a calculation chain, which neither library writes.
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<dimension ref="A1:C4"/><sheetData>'
             '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:B4" si="0">A1*10+$A$1</f><v>11</v></c>'
             '<c r="C1"><f>SUM(A1:A4)</f><v>10</v></c></row>'
             '<row r="2"><c r="A2"><v>2</v></c><c r="B2"><f t="shared" si="0"/><v>21</v></c></row>'
             '<row r="3"><c r="A3"><v>3</v></c><c r="B3"><f t="shared" si="0"/><v>31</v></c></row>'
             '<row r="4"><c r="A4"><v>4</v></c><c r="B4"><f t="shared" si="0"/><v>41</v></c></row>'
             '</sheetData></worksheet>')
    package("shared_formulas.xlsx", [
        ("[Content_Types].xml", CT.format(extra='<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>')),
        ("_rels/.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="{rel}"><sheets><sheet name="Formulas" sheetId="1" r:id="rId1"/></sheets><calcPr calcId="191029"/></workbook>'),
        ("xl/_rels/workbook.xml.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}/calcChain" Target="calcChain.xml"/></Relationships>'),
        ("xl/worksheets/sheet1.xml", sheet),
        ("xl/calcChain.xml", '<?xml version="1.0" encoding="UTF-8"?><calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B1" i="1"/><c r="B2"/><c r="B3"/><c r="B4"/><c r="C1"/></calcChain>'),
    ])


def phonetic_strings():
    # Hand-written shared strings: a phonetic reading, rich runs, CDATA, an escaped CR, an empty
    # item; and a copy whose table is cut short.
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    rows = "".join(f'<row r="{i + 1}"><c r="A{i + 1}" t="s"><v>{i}</v></c></row>' for i in range(5))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             f'<dimension ref="A1:A5"/><sheetData>{rows}</sheetData></worksheet>')
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5">'
           '<si><t>漢字</t><rPh sb="0" eb="2"><t>かんじ</t></rPh><phoneticPr fontId="1"/></si>'
           '<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space="preserve"> and &amp; plain</t></r></si>'
           '<si><t><![CDATA[<cdata>]]></t></si>'
           '<si><t>line_x000D_\nend</t></si>'
           '<si/></sst>')
    ct = CT.format(extra='<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>')
    parts = [
        ("[Content_Types].xml", ct),
        ("_rels/.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="{rel}"><sheets><sheet name="Strings" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/></Relationships>'),
        ("xl/worksheets/sheet1.xml", sheet),
        ("xl/sharedStrings.xml", sst),
    ]
    package("phonetic.xlsx", parts)
    package("bad_sst.xlsx", parts[:-1] + [("xl/sharedStrings.xml", sst[: sst.index("<si/>")])])


def strict_prefixed():
    # Hand-written Strict package (with 0.1+0.2 in all 17 digits, which both libraries round) whose SpreadsheetML elements carry an "x:" prefix, with no
    # shared string table and no styles, rows and cells without r attributes.
    rel = "http://purl.oclc.org/ooxml/officeDocument/relationships"
    main = "http://purl.oclc.org/ooxml/spreadsheetml/main"
    sheet = (f'<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="{main}"><x:sheetData>'
             '<x:row><x:c t="inlineStr"><x:is><x:t>first</x:t></x:is></x:c><x:c><x:v>2</x:v></x:c></x:row>'
             '<x:row r="3"><x:c r="B3"><x:v>3.5</x:v></x:c><x:c r="C3"><x:v>0.30000000000000004</x:v></x:c></x:row>'
             '</x:sheetData></x:worksheet>')
    package("strict_prefixed.xlsx", [
        ("[Content_Types].xml", CT.format(extra="")),
        ("_rels/.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{rel}/officeDocument" Target="/xl/workbook.xml"/></Relationships>'),
        ("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><x:workbook xmlns:x="{main}" xmlns:r="{rel}"><x:bookViews><x:workbookView/></x:bookViews><x:sheets><x:sheet name="Strict" sheetId="1" r:id="rId7"/></x:sheets></x:workbook>'),
        ("xl/_rels/workbook.xml.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>'),
        ("xl/worksheets/sheet1.xml", sheet),
    ])


def compound_file(name, streams):
    """A minimal compound file: one FAT sector, one directory sector, streams of 4096 bytes
    (so that none lives in the mini stream)."""
    sector = 512
    data_sectors = 8 * len(streams)
    fat = [0xFFFFFFFD, 0xFFFFFFFE]
    for i in range(len(streams)):
        start = 2 + 8 * i
        fat += [start + k + 1 for k in range(7)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9)
    struct.pack_into("<H", header, 0x20, 6)
    struct.pack_into("<IIIIIIII", header, 0x2C, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    struct.pack_into("<I", header, 0x4C, 0)
    for i in range(1, 109):
        struct.pack_into("<I", header, 0x4C + 4 * i, 0xFFFFFFFF)

    def entry(name, kind, child, right, start, size):
        e = bytearray(128)
        raw = (name + "\0").encode("utf-16-le")
        e[0:len(raw)] = raw
        struct.pack_into("<HBB", e, 0x40, len(raw), kind, 1)
        struct.pack_into("<III", e, 0x44, 0xFFFFFFFF, right, child)
        struct.pack_into("<IQ", e, 0x74, start, size)
        return bytes(e)

    entries = [entry("Root Entry", 5, 1, 0xFFFFFFFF, 0xFFFFFFFE, 0)]
    for i, (sname, _) in enumerate(streams):
        right = i + 2 if i + 1 < len(streams) else 0xFFFFFFFF
        entries.append(entry(sname, 2, 0xFFFFFFFF, right, 2 + 8 * i, 4096))
    directory = b"".join(entries).ljust(sector, b"\0")
    body = b"".join(struct.pack("<I", v) for v in fat) + directory
    for _, content in streams:
        body += content.ljust(4096, b"\0")[:4096]
    assert len(body) == sector * (2 + data_sectors)
    with open(path(name), "wb") as f:
        f.write(bytes(header) + body)


def bad_inputs():
    with open(path("bad_not_zip.xlsx"), "wb") as f:
        f.write(b"Name,Age\nAnn,31\n")
    with open(path("values.xlsx"), "rb") as f:
        good = f.read()
    with open(path("bad_truncated.xlsx"), "wb") as f:
        f.write(good[: len(good) // 2])
    with zipfile.ZipFile(path("bad_no_workbook.xlsx"), "w") as z:
        z.writestr("readme.txt", "just a zip")
    src = zipfile.ZipFile(path("values.xlsx"))

    def variant(name, replace):
        with zipfile.ZipFile(path(name), "w", zipfile.ZIP_DEFLATED) as z:
            for info in src.infolist():
                data = src.read(info.filename)
                if info.filename in replace:
                    data = replace[info.filename]
                    if data is None:
                        continue
                z.writestr(zipfile.ZipInfo(info.filename, info.date_time), data, zipfile.ZIP_DEFLATED)

    sheet2 = src.read("xl/worksheets/sheet2.xml")
    variant("bad_malformed.xlsx", {"xl/worksheets/sheet2.xml": sheet2.replace(b"</sheetData>", b"</sheetDat>")})
    variant("bad_missing_sheet.xlsx", {"xl/worksheets/sheet2.xml": None})
    variant("bad_doctype.xlsx", {"xl/workbook.xml": src.read("xl/workbook.xml").replace(
        b"?>", b'?><!DOCTYPE workbook [<!ENTITY x SYSTEM "file:///etc/passwd">]>', 1)})
    # 40 MB of one repeated byte compresses about 1000:1: the bomb guard must refuse the part
    # before inflating it.
    variant("bad_bomb.xlsx", {"xl/worksheets/sheet2.xml": sheet2.replace(
        b"</worksheet>", b"<!--" + b"a" * (40 << 20) + b"--></worksheet>")})
    compound_file("bad_encrypted.xlsx", [("EncryptionInfo", b"\x04\x00\x04\x00"), ("EncryptedPackage", b"\x00")])
    compound_file("biff8.xls", [("Workbook", b"\x09\x08\x10\x00\x00\x06\x05\x00")])


def zip64_headers():
    # The same workbook with zip64 extra fields in every local header (as streaming writers
    # produce): sizes must come from the central directory.
    src = zipfile.ZipFile(path("values.xlsx"))
    with zipfile.ZipFile(path("zip64.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for info in src.infolist():
            with z.open(zipfile.ZipInfo(info.filename, info.date_time), "w", force_zip64=True) as out:
                out.write(src.read(info.filename))


def libreoffice():
    # LibreOffice's own writer: data descriptors in the zip, t="n" and s="0" on every cell.
    import shutil
    import subprocess
    import tempfile
    soffice = shutil.which("soffice")
    if not soffice:
        print("soffice not found: libreoffice.xlsx left as it is")
        return
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([soffice, f"-env:UserInstallation=file://{tmp}/profile", "--headless", "--convert-to",
                        "xlsx:Calc MS Excel 2007 XML", "--outdir", tmp, path("values.xlsx")],
                       check=True, capture_output=True, timeout=300)
        shutil.copy(os.path.join(tmp, "values.xlsx"), path("libreoffice.xlsx"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    values()
    grid()
    formatted_lines()
    offset_range()
    inline_strings()
    table_and_protection()
    shared_formulas()
    phonetic_strings()
    strict_prefixed()
    bad_inputs()
    zip64_headers()
    libreoffice()
