#!/usr/bin/python3
"""Independent reader for the workbook engine's tests (openpyxl and zipfile, not our code).

cells FILE    JSON {sheet: {ref: [kind, text]}} for every stored cell with a value on every
              worksheet; kind is openpyxl's data type, text its value (formulas as "=...",
              dates in ISO form, numbers by repr).
entries FILE  JSON [[name, crc, sha256 of the raw compressed bytes], ...] in archive order.
"""
import datetime
import hashlib
import json
import struct
import sys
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


if __name__ == "__main__":
    command, path = sys.argv[1], sys.argv[2]
    json.dump(cells(path) if command == "cells" else entries(path), sys.stdout, ensure_ascii=False)
