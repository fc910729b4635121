#!/usr/bin/python3
"""Formats of an .xls sheet as xlrd reads them, for the insertion tests (not our code).

formats FILE SHEET   JSON {"xf": {ref: xf index}, "heights": {row: twips}, "widths": {column: width}}
                     for every stored cell, every row record's height and the widths of
                     columns A to L (rows and columns from 1).
features FILE...     JSON {FILE: features}, what LibreOffice headless reads beside the cells (one
                     session for all files; names must differ), saved as .xlsx and read by
                     openpyxl, features being {"conditional": [[ranges, [formulas]]], "validations":
                     [[ranges, formula1, formula2]], "links": [ref], "names": {name: text},
                     "comments": {sheet: {ref: text}}, "merged": {sheet: [ranges]},
                     "filters": {sheet: autofilter range}}.
anchors FILE SHEET   JSON [[flags, first column, first row, last column, last row], ...]: the
                     anchors of the sheet's shapes in its drawing records, read with olefile.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import olefile
import openpyxl
import xlrd


def formats(path, name):
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_name(name)
    xf = {}
    for r in range(sheet.nrows):
        for c in range(sheet.row_len(r)):
            xf[xlrd.formula.cellname(r, c)] = sheet.cell_xf_index(r, c)
    heights = {str(r + 1): info.height for r, info in sheet.rowinfo_map.items()}
    widths = {str(c + 1): info.width for c, info in sheet.colinfo_map.items() if c < 12}
    return {"xf": xf, "heights": heights, "widths": widths}


def features_of(book):
    out = {"conditional": [], "validations": [], "links": [], "comments": {}, "merged": {}, "filters": {},
           "names": {n.name: n.attr_text for n in book.defined_names.definedName}}
    for sheet in book.worksheets:
        for cf in sheet.conditional_formatting:
            out["conditional"].append([str(cf.sqref), [f for rule in cf.rules for f in rule.formula]])
        for dv in sheet.data_validations.dataValidation:
            out["validations"].append([str(dv.sqref), dv.formula1, dv.formula2])
        for row in sheet.iter_rows():
            for cell in row:
                if cell.hyperlink is not None:
                    out["links"].append(f"{sheet.title}!{cell.coordinate}")
                if cell.comment is not None:
                    out["comments"].setdefault(sheet.title, {})[cell.coordinate] = cell.comment.text
        out["merged"][sheet.title] = sorted(str(r) for r in sheet.merged_cells.ranges)
        if sheet.auto_filter.ref:
            out["filters"][sheet.title] = sheet.auto_filter.ref
    return out


def features(paths):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", "xlsx", "--outdir", tmp] + paths,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=900)
        return {path: features_of(openpyxl.load_workbook(os.path.join(tmp, os.path.splitext(os.path.basename(path))[0] + ".xlsx")))
                for path in paths}


def anchors(path, name):
    data = olefile.OleFileIO(path).openstream("Workbook").read()
    pos, sheets, drawing, depth, current = 0, [], {}, 0, None
    names = []
    while pos + 4 <= len(data):
        kind, size = struct.unpack_from("<HH", data, pos)
        body = data[pos + 4:pos + 4 + size]
        if kind == 0x0085:  # BoundSheet8: offset, state, type, name
            count, wide = body[6], body[7] & 1
            names.append((struct.unpack_from("<I", body)[0],
                          body[8:8 + count * (2 if wide else 1)].decode("utf-16-le" if wide else "latin-1")))
        elif kind == 0x0809:
            depth += 1
            if depth == 1:
                current = dict(names).get(pos)
                drawing[current] = b""
        elif kind == 0x000A:
            depth -= 1
        elif kind == 0x00EC and depth == 1:
            drawing[current] += body
        pos += 4 + size
    out, stream, at = [], drawing.get(name, b""), 0
    while at + 8 <= len(stream):
        ver_inst, kind, length = struct.unpack_from("<HHI", stream, at)
        if ver_inst & 0x0F == 0x0F:
            at += 8
            continue
        if kind == 0xF010:
            flags, c1, _, r1, _, c2, _, r2, _ = struct.unpack_from("<9H", stream, at + 8)
            out.append([flags, c1, r1, c2, r2])
        at += 8 + length
    return out


if __name__ == "__main__":
    if sys.argv[1] == "formats":
        print(json.dumps(formats(sys.argv[2], sys.argv[3]), sort_keys=True))
    elif sys.argv[1] == "anchors":
        print(json.dumps(anchors(sys.argv[2], sys.argv[3])))
    else:
        print(json.dumps(features(sys.argv[2:]), sort_keys=True))
