#!/usr/bin/python3
"""Independent producer and reader of .xlsx files for the tests (openpyxl).

make DESCRIPTION OUT   DESCRIPTION is JSON: {"sheets": [{"name": "S1", "cells": {"A1": "x", "B2": 5}}],
                "active": 0}; numbers stay numbers, strings stay strings.
dump FILE       prints JSON {"active": n, "sheets": {"S1": {"A1": "x", "B2": "5"}}} with
                every stored non-empty value as text (numbers in shortest form).
"""
import json
import sys

import openpyxl


def text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        if value.is_integer() and abs(value) < 1e21:
            return str(int(value))
        return repr(value)
    return str(value)


def make(description_path, out_path):
    with open(description_path, encoding="utf-8") as f:
        description = json.load(f)
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for sheet in description["sheets"]:
        ws = wb.create_sheet(sheet["name"])
        for ref, value in sheet.get("cells", {}).items():
            ws[ref] = value
    wb.active = description.get("active", 0)
    for i, ws in enumerate(wb.worksheets):
        ws.sheet_view.tabSelected = i == description.get("active", 0)
    wb.save(out_path)


def dump(path):
    wb = openpyxl.load_workbook(path)
    out = {"active": wb.index(wb.active), "sheets": {}}
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is not None and cell.value != "":
                    cells[cell.coordinate] = text(cell.value)
        out["sheets"][ws.title] = cells
    json.dump(out, sys.stdout, ensure_ascii=False, sort_keys=True)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        sys.exit("unknown command")
