#!/usr/bin/python3
"""Writes the workbooks of the read-ahead and split-index suite into a folder:
  shared.xlsx, inline.xlsx  48,000 cells (4,000 rows x 12 columns) of every kind of value, by
                            xlsxwriter (shared strings; constant-memory mode: inline strings)
  split-*.xlsx              one sheet of 13 MB of XML written by hand (no producer writes these
                            layouts), zipped with zipfile: 120,000 rows of a number and a text;
                            the variants put what a scan started mid-sheet could misread in
                            the middle (see VARIANTS)
"""
import datetime
import os
import sys
import zipfile

import xlsxwriter


def write(path, options):
    book = xlsxwriter.Workbook(path, options)
    sheet = book.add_worksheet("Data")
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    money = book.add_format({"num_format": "#,##0.00"})
    for r in range(4000):
        sheet.write_string(r, 0, "text %d" % r)
        sheet.write_number(r, 1, r * 1.25)
        sheet.write_number(r, 2, r, money)
        sheet.write_datetime(r, 3, datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r), date)
        sheet.write_boolean(r, 4, r % 2 == 0)
        sheet.write_formula(r, 5, '="f"&%d' % r, None, "f%d" % r)
        if r % 3:
            sheet.write_string(r, 6, "k%d & <%d>" % (r % 50, r))
        else:
            sheet.write_blank(r, 6, None, money)
        sheet.write_formula(r, 7, "=1/0", None, "#DIV/0!")
        sheet.write_string(r, 8, "中文 %d" % (r % 7))
        sheet.write_number(r, 9, -r / 3)
        sheet.write_string(r, 10, "_x0041_ %d" % r)
        sheet.write_number(r, 11, 10 ** (r % 20))
    book.close()


ROWS = 120000
GAP = 10000  # rows after a trap are numbered this much higher, to leave room for its fake rows

# What is put in the middle of the sheet's bytes, where a second scan starts. A comment or
# CDATA section holds 2,000 well-formed rows numbered between the real ones before and after
# it: a scan started inside would take them for rows. "backwards" is one row numbered 1, right
# where the second scan starts; "implicit" rows (from a quarter of the sheet on) and their
# cells name no number; "damaged" has two cells B in one row near the end.
VARIANTS = ["plain", "comment", "cdata", "backwards", "implicit", "damaged"]


def row_xml(r, variant):
    if variant == "implicit" and r > ROWS // 4:
        return '<row><c><v>%d</v></c><c t="inlineStr"><is><t>row %d</t></is></c></row>' % (r, r)
    first = "B" if variant == "damaged" and r == ROWS - 10 else "A"
    return '<row r="%d"><c r="%s%d"><v>%d</v></c><c r="B%d" t="inlineStr"><is><t>row %d</t></is></c></row>' % (
        r, first, r, r, r, r)


def sheet_xml(variant):
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    head = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="%s"><sheetData>' % main
    tail = "</sheetData></worksheet>"
    rows = [row_xml(r, variant) for r in range(1, ROWS + 1)]
    if variant in ("comment", "cdata", "backwards"):
        def trap_for(before):
            fake = "".join('<row r="%d"><c r="A%d"><v>1</v></c></row>' % (k, k) for k in range(before + 1, before + 2001))
            if variant == "comment":
                return "<!-- " + fake + " -->"
            if variant == "cdata":
                return '<row r="%d"><c r="A%d" t="inlineStr"><is><t><![CDATA[%s]]></t></is></c></row>' % (
                    before + 1, before + 1, fake)
            return '<row r="1"><c r="A1"><v>1</v></c></row>'
        length = len(trap_for(0))
        total = len(head) + sum(len(x) for x in rows) + length + len(tail)
        middle = len(head) + (total - len(head)) // 2  # where the engine looks for a row tag
        # A long trap is centred on the middle; a short one starts where the search lands.
        target = middle - length // 2 if variant != "backwards" else middle
        at, pos = 0, len(head)
        while pos + (0 if variant == "backwards" else len(rows[at])) < target:
            pos += len(rows[at])
            at += 1
        renumbered = [row_xml(r + GAP, variant) for r in range(at + 1, ROWS + 1)] if variant != "backwards" else rows[at:]
        rows = rows[:at] + [trap_for(at)] + renumbered
    return head + "".join(rows) + tail


def write_split(path, variant):
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    sheet = sheet_xml(variant)
    parts = [
        ("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
         '</Types>'),
        ("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel),
        ("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="%s"><sheets>'
         '<sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>' % (main, rel)),
        ("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
         '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel),
        ("xl/worksheets/sheet1.xml", sheet),
    ]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            z.writestr(name, text.encode("utf-8"))


folder = sys.argv[1]
write(os.path.join(folder, "shared.xlsx"), {})
write(os.path.join(folder, "inline.xlsx"), {"constant_memory": True})
for variant in VARIANTS:
    write_split(os.path.join(folder, "split-%s.xlsx" % variant), variant)
