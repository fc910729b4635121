#!/usr/bin/python3
"""Formats of an .xls sheet as xlrd reads them, for the insertion tests (not our code).

formats FILE SHEET   JSON {"xf": {ref: xf index}, "heights": {row: twips}, "widths": {column: width}}
                     for every stored cell, every row record's height and the widths of
                     columns A to L (rows and columns from 1).
"""
import json
import sys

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


if __name__ == "__main__":
    print(json.dumps(formats(sys.argv[2], sys.argv[3]), sort_keys=True))
