#!/usr/bin/python3
"""Independent reader for the workbook engine's tests (openpyxl and zipfile, not our code).

cells FILE    JSON {sheet: {ref: [kind, text]}} for every stored cell with a value on every
              worksheet; kind is openpyxl's data type, text its value (formulas as "=...",
              dates in ISO form, numbers by repr).
              Merged ranges appear under the key "!merged" as ["m", "A1:B2 ..."].
tables FILE   JSON {sheet: {table: [column names]}}.
part FILE P   the raw text of part P.
layout FILE   JSON list of ordering problems in the worksheets (rows or cells out of order,
              a dimension that does not cover every cell); [] when there are none.
entries FILE  JSON [[name, crc, sha256 of the raw compressed bytes], ...] in archive order.
"""
import datetime
import hashlib
import json
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl


def text(v):
    if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
        return v.isoformat()
    if isinstance(v, float):
        return repr(v)
    return str(v)


def cells(path):
    wb = openpyxl.load_workbook(path)
    out = {}
    for ws in wb.worksheets:
        sheet = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    sheet[c.coordinate] = [c.data_type, text(c.value)]
        merged = " ".join(sorted(str(r) for r in ws.merged_cells.ranges))
        if merged:
            sheet["!merged"] = ["m", merged]
        out[ws.title] = sheet
    return out


def entries(path):
    out = []
    with zipfile.ZipFile(path) as z, open(path, "rb") as f:
        for info in z.infolist():
            f.seek(info.header_offset)
            head = f.read(30)
            name_len, extra_len = struct.unpack("<HH", head[26:30])
            f.seek(info.header_offset + 30 + name_len + extra_len)
            raw = f.read(info.compress_size)
            out.append([info.filename, info.CRC, hashlib.sha256(raw).hexdigest()])
        if z.testzip() is not None:
            raise SystemExit("bad CRC")
    return out


def tables(path):
    wb = openpyxl.load_workbook(path)
    return {ws.title: {name: [c.name for c in t.tableColumns] for name, t in dict((t.name, t) for t in ws.tables.values()).items()}
            for ws in wb.worksheets}


def layout(path):
    from openpyxl.utils.cell import coordinate_from_string, column_index_from_string, range_boundaries
    problems = []
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            if not (name.startswith("xl/worksheets/") and name.endswith(".xml")):
                continue
            root = ET.fromstring(z.read(name))
            local = lambda e: e.tag.rsplit("}", 1)[-1]
            dim = None
            last_row, cells = 0, []
            for e in root.iter():
                if local(e) == "dimension":
                    dim = range_boundaries(e.get("ref") if ":" in e.get("ref") else e.get("ref") + ":" + e.get("ref"))
                if local(e) == "row":
                    r = int(e.get("r", last_row + 1))
                    if r <= last_row:
                        problems.append(f"{name}: row {r} after {last_row}")
                    last_row, last_col = r, 0
                    for c in e:
                        if local(c) != "c":
                            continue
                        if c.get("r") is None:  # r is optional: the next column
                            col, row = last_col + 1, r
                        else:
                            col, row = coordinate_from_string(c.get("r"))
                            col = column_index_from_string(col)
                        if row != r or col <= last_col:
                            problems.append(f"{name}: cell {c.get('r')} out of order")
                        last_col = col
                        cells.append((row, col))
            if dim and cells:
                min_col, min_row, max_col, max_row = dim
                for row, col in cells:
                    if not (min_row <= row <= max_row and min_col <= col <= max_col):
                        problems.append(f"{name}: dimension misses row {row} column {col}")
                        break
    return problems


if __name__ == "__main__":
    command, path = sys.argv[1], sys.argv[2]
    if command == "part":
        with zipfile.ZipFile(path) as z:
            sys.stdout.write(z.read(sys.argv[3]).decode("utf-8"))
        sys.exit(0)
    result = {"cells": cells, "entries": entries, "tables": tables, "layout": layout}[command](path)
    json.dump(result, sys.stdout, ensure_ascii=False)
