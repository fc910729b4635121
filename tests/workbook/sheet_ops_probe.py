#!/usr/bin/python3
"""Independent reader for the sheet operation tests.

views FILE   prints {"names": [...], "active": n, "selected": [bool, ...]}: the sheets in order,
             the active tab (workbookView activeTab; Window1 itabCur) and each sheet's selected
             flag (sheetView tabSelected; Window2 fSelected), read with openpyxl or olefile.
"""
import json
import struct
import sys

import olefile
import openpyxl


def xlsx_views(path):
    wb = openpyxl.load_workbook(path)
    sheets = wb.worksheets + wb.chartsheets
    sheets.sort(key=lambda s: wb._sheets.index(s))
    return {"names": [s.title for s in sheets], "active": wb._sheets.index(wb.active),
            "selected": [bool(s.sheet_view.tabSelected) for s in sheets]}


def records(data, pos):
    while pos + 4 <= len(data):
        rtype, size = struct.unpack_from("<HH", data, pos)
        yield pos, rtype, data[pos + 4:pos + 4 + size]
        pos += 4 + size


def xls_views(path):
    data = olefile.OleFileIO(path).openstream("Workbook").read()
    names, bofs, active = [], [], None
    for pos, rtype, body in records(data, 0):
        if rtype == 0x0085:  # BoundSheet8
            bofs.append(struct.unpack_from("<I", body)[0])
            cch, wide = body[6], body[7] & 1
            names.append(body[8:8 + cch * 2].decode("utf-16-le") if wide else body[8:8 + cch].decode("latin-1"))
        elif rtype == 0x003D and active is None:  # Window1
            active = struct.unpack_from("<H", body, 10)[0]
        elif rtype == 0x000A:
            break
    selected = []
    for bof in bofs:
        depth, flag = 0, False
        for pos, rtype, body in records(data, bof):
            if rtype == 0x0809:
                depth += 1
            elif rtype == 0x000A:
                depth -= 1
                if depth == 0:
                    break
            elif rtype == 0x023E and depth == 1:
                flag = bool(struct.unpack_from("<H", body)[0] & 0x0200)
                break
        selected.append(flag)
    return {"names": names, "active": active, "selected": selected}


if __name__ == "__main__":
    command, path = sys.argv[1], sys.argv[2]
    if command == "views":
        with open(path, "rb") as f:
            head = f.read(4)
        print(json.dumps(xlsx_views(path) if head.startswith(b"PK") else xls_views(path), ensure_ascii=False))
    else:
        sys.exit("unknown command")
