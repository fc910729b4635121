#!/usr/bin/python3
"""Independent reader for the .xls tests (xlrd and olefile, not our code).

cells FILE    JSON {sheet: {ref: text}} for every cell with a value on every sheet, in the
              engine's text form (shortest numbers, dates by the cell format, true/false,
              errors as shown, formulas by their cached value).
streams FILE  JSON {path: sha256} of every stream of the compound file but the workbook
              stream (Workbook, or Book of Excel 5.0/95, in any letter case).
formulas FILE LibreOffice headless recalculates the file and saves it as .xlsx; JSON
              {sheet: {ref: [formula, cached value]}} of its formula cells as openpyxl reads them.
soffice FILE...  LibreOffice headless opens every file and saves it as .xls again (one
              run for all); JSON {file name: cells of that copy, as above}.
records FILE  JSON {sheet number: {ref: [hex of each cell record holding that cell, in stream
              order]}}: how many records a cell has, and their bytes.
book95 FILE   the Excel 5.0/95 copy (Book stream) of a file that also holds a Workbook stream:
              JSON {"cells": as above, "layout": as below}, xlrd reading the stream alone.
layout FILE   JSON list of structural problems of the workbook stream ([] when sound): sheet
              offsets, Index/DBCell offsets, Row records and Dimensions against the cells,
              EXTSST against the shared string table.
"""
import datetime
import hashlib
import json
import struct
import sys

import olefile
import xlrd

CELL = {0x00FD, 0x0204, 0x00D6, 0x0203, 0x027E, 0x00BD, 0x0201, 0x00BE, 0x0205, 0x0006}


def number_text(v):
    if v == int(v) and abs(v) < 2 ** 53:
        return str(int(v))
    r = repr(v)
    mantissa, _, exp = r.partition("e")
    digits = mantissa.replace("-", "").replace(".", "")
    if not exp:
        return r
    # Python writes 1e-07 and 1e+16 where ECMAScript writes positionally up to 1e21.
    e = int(exp)
    sign = "-" if v < 0 else ""
    digits = digits.lstrip("0") or "0"
    point = e + 1
    if -6 < point <= 21:
        if point <= 0:
            return sign + "0." + "0" * -point + digits
        if point >= len(digits):
            return sign + digits + "0" * (point - len(digits))
        return sign + digits[:point] + "." + digits[point:]
    return sign + digits[0] + ("." + digits[1:] if len(digits) > 1 else "") + "e" + ("+" if e > 0 else "-") + str(abs(e))


def date_text(v, datemode):
    if v < 1:
        t = xlrd.xldate_as_tuple(v, datemode)
        return "%02d:%02d:%02d" % t[3:]
    y, m, d, hh, mm, ss = xlrd.xldate_as_tuple(v, datemode)
    if v == int(v):
        return "%04d-%02d-%02d" % (y, m, d)
    return "%04d-%02d-%02d %02d:%02d:%02d" % (y, m, d, hh, mm, ss)


def cells(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = {}
    for sheet in book.sheets():
        values = {}
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                ref = xlrd.formula.cellname(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    text = cell.value
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    text = "true" if cell.value else "false"
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    text = xlrd.error_text_from_code[cell.value]
                elif cell.ctype == xlrd.XL_CELL_DATE:
                    text = date_text(cell.value, book.datemode)
                else:
                    text = number_text(cell.value)
                if text != "":
                    values[ref] = text
        out[sheet.name] = values
    return out


WORKBOOK_STREAMS = ("workbook", "book")


def streams(path):
    ole = olefile.OleFileIO(path)
    return {"/".join(p): hashlib.sha256(ole.openstream(p).read()).hexdigest()
            for p in ole.listdir(streams=True, storages=False) if not (len(p) == 1 and p[0].lower() in WORKBOOK_STREAMS)}


def workbook_stream(path, names=WORKBOOK_STREAMS):
    """The workbook stream's bytes, and whether it is BIFF5 (rows counted in 2 bytes in
    Index and Dimensions, where BIFF8 takes 4)."""
    ole = olefile.OleFileIO(path)
    for name in names:
        for p in ole.listdir(streams=True, storages=False):
            if len(p) == 1 and p[0].lower() == name:
                data = ole.openstream(p).read()
                return data, struct.unpack_from("<H", data, 4)[0] == 0x0500
    raise SystemExit("no workbook stream")


def records(data, start=0, stop=None):
    pos, stop = start, len(data) if stop is None else stop
    while pos + 4 <= stop:
        rt, ln = struct.unpack_from("<HH", data, pos)
        yield pos, rt, data[pos + 4:pos + 4 + ln]
        pos += 4 + ln
        if rt == 0x000A:
            return


def cell_span(rt, body):
    """(row, first column, last column) of a cell record; MulRk and MulBlank hold several."""
    r, c = struct.unpack_from("<HH", body)
    if rt == 0x00BD:
        return r, c, c + (len(body) - 6) // 6 - 1
    if rt == 0x00BE:
        return r, c, c + (len(body) - 6) // 2 - 1
    return r, c, c


def layout(path, names=WORKBOOK_STREAMS):
    data, biff5 = workbook_stream(path, names)
    rows_fmt = "H" if biff5 else "I"
    index_head = 12 if biff5 else 16
    problems, sheets, sst_at = [], [], None
    for pos, rt, body in records(data):
        if rt == 0x0085:
            sheets.append(struct.unpack_from("<I", body)[0])
        elif rt == 0x00FC:
            sst_at = pos
        elif rt == 0x00FF:
            dsst = struct.unpack_from("<H", body)[0]
            for i in range((len(body) - 2) // 8):
                ib, cb = struct.unpack_from("<IH", body, 2 + 8 * i)
                # ib must be a string start inside the SST: its record begins cb bytes before.
                rec = ib - cb
                if rec < sst_at or struct.unpack_from("<H", data, rec)[0] not in (0x00FC, 0x003C):
                    problems.append("EXTSST bucket %d points at no SST record" % i)
    for n, bof in enumerate(sheets):
        if struct.unpack_from("<H", data, bof)[0] != 0x0809:
            problems.append("sheet %d offset %d is not a BOF" % (n, bof))
            continue
        rows, cells, dims, index, dbcells, first_cells = {}, [], None, None, [], {}
        for pos, rt, body in records(data, bof):
            if rt == 0x0208:
                rows[struct.unpack_from("<H", body)[0]] = (pos, struct.unpack_from("<HH", body, 2))
            elif rt in CELL:
                cells.append(cell_span(rt, body))
                r = cells[-1][0]
                first_cells.setdefault(r, pos)
            elif rt == 0x0200:
                dims = struct.unpack_from("<" + rows_fmt * 2 + "HH", body)
            elif rt == 0x020B:
                index = body
            elif rt == 0x00D7:
                dbcells.append((pos, body))
        if cells:
            if sorted(cells) != cells:
                problems.append("sheet %d: cells out of order" % n)
            top = min(r for r, _, _ in cells)
            bottom = max(r for r, _, _ in cells)
            left = min(c for _, c, _ in cells)
            right = max(l for _, _, l in cells)
            if dims and not (dims[0] <= top and dims[1] > bottom and dims[2] <= left and dims[3] > right):
                problems.append("sheet %d: Dimensions %s do not cover the cells" % (n, dims))
            for r, c, l in cells:
                if rows and r in rows and not (rows[r][1][0] <= c and rows[r][1][1] > l):
                    problems.append("sheet %d: Row %d does not cover column %d" % (n, r, l))
        if index is not None:
            offsets = [struct.unpack_from("<I", index, index_head + 4 * i)[0] for i in range((len(index) - index_head) // 4)]
            if cells and len(dbcells) * 32 < len(set(r for r, _, _ in cells)):
                problems.append("sheet %d: %d DBCell records for %d rows" % (n, len(dbcells), len(set(r for r, _, _ in cells))))
            if offsets != [p for p, _ in dbcells]:
                problems.append("sheet %d: Index points to %s, DBCells at %s" % (n, offsets, [p for p, _ in dbcells]))
            for pos, body in dbcells:
                first_row = pos - struct.unpack_from("<I", body)[0]
                if struct.unpack_from("<H", data, first_row)[0] != 0x0208:
                    problems.append("sheet %d: DBCell at %d points at no Row record" % (n, pos))
                    continue
                at = first_row + 20
                for i in range((len(body) - 4) // 2):
                    at += struct.unpack_from("<H", body, 4 + 2 * i)[0]
                    if at + 2 > len(data) or struct.unpack_from("<H", data, at)[0] not in CELL:
                        problems.append("sheet %d: DBCell at %d entry %d points at no cell" % (n, pos, i))
                        break
    return problems


def cell_records(path):
    data, _ = workbook_stream(path)
    sheets = [struct.unpack_from("<I", body)[0] for _, rt, body in records(data) if rt == 0x0085]
    out = {}
    for n, bof in enumerate(sheets):
        cells = {}
        for pos, rt, body in records(data, bof):
            if rt in CELL:
                r, c, last = cell_span(rt, body)
                for col in range(c, last + 1):
                    cells.setdefault(xlrd.formula.cellname(r, col), []).append(data[pos:pos + 4 + len(body)].hex())
        out[str(n)] = cells
    return out


def soffice(paths):
    import os
    import shutil
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", "xls", "--outdir", f"{tmp}/out"] + paths,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        out = {}
        for p in paths:
            name = os.path.basename(p)
            copy = os.path.join(tmp, "out", name)
            out[name] = cells(copy) if os.path.exists(copy) else None
        return out


RECALC = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def formulas(path):
    import os
    import shutil
    import subprocess
    import tempfile
    import openpyxl
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(f"{tmp}/profile/user")
        with open(f"{tmp}/profile/user/registrymodifications.xcu", "w") as f:
            f.write(RECALC)
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", "xlsx", "--outdir", f"{tmp}/out", path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        name = os.path.splitext(os.path.basename(path))[0] + ".xlsx"
        book = openpyxl.load_workbook(os.path.join(tmp, "out", name))
        values = openpyxl.load_workbook(os.path.join(tmp, "out", name), data_only=True)
        out = {}
        for ws in book.worksheets:
            sheet = {}
            for row in ws.iter_rows():
                for c in row:
                    f = getattr(c.value, "text", c.value)  # an array formula's text
                    if isinstance(f, str) and f.startswith("="):
                        sheet[c.coordinate] = [f, str(values[ws.title][c.coordinate].value)]
            out[ws.title] = sheet
        return out


def book95(path):
    """xlrd reads a bare BIFF stream as a workbook of its own."""
    import os
    import tempfile
    data, _ = workbook_stream(path, ("book",))
    with tempfile.TemporaryDirectory() as tmp:
        bare = os.path.join(tmp, "book.xls")
        with open(bare, "wb") as f:
            f.write(data)
        return {"cells": cells(bare), "layout": layout(path, ("book",))}


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "soffice":
        result = soffice(sys.argv[2:])
    else:
        result = {"cells": cells, "streams": streams, "layout": layout, "formulas": formulas,
                  "records": cell_records, "book95": book95}[command](sys.argv[2])
    print(json.dumps(result, ensure_ascii=False))
