#!/usr/bin/python3
"""LibreOffice as the independent judge of sheet operations (through its UNO API).

One LibreOffice session per call (starting it is the slow part), for a batch read from a JSON
file: {"dump": [FILE, ...], "apply": [{"file": F, "ops": [[name, args...], ...]}, ...]}. Prints
{"dump": {FILE: workbook}, "apply": [workbook, ...]}: each file as LibreOffice reads it,
recalculated, and each F after LibreOffice applied the operations to it itself (not saved).
A workbook is {"active": name, "sheets": [name, ...], "names": [defined name, "sheet!local name", ...],
"cells": {sheet: {ref: [formula, text]}},
"merged": {sheet: ["A1:B2", ...]}, "notes": {sheet: [ref, ...]}, "objects": {sheet: [[name,
anchor cell or "sheet", width, height], ...]}}; formula is "" for a plain value, text is what
the cell shows; sizes in 1/100 mm.
Operations: ["deleteSheet", n] (from 1), ["activateSheet", n], ["merge", sheet, "A1:B2"] (the
other cells cleared first, as Excel merges), ["unmerge", sheet, "A1:B2"], ["insertRows", sheet,
row, count], ["insertColumns", sheet, column, count] (from 1), ["insertCells", sheet, "B2:C3",
"down" | "right"].
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException

VALUE, DATETIME, STRING, FORMULA = 1, 2, 4, 16  # com.sun.star.sheet.CellFlags
INSERT_MODES = {"down": "DOWN", "right": "RIGHT", "rows": "ROWS", "columns": "COLUMNS"}  # CellInsertMode


def host_path(path):
    """A path as a Windows suite under Wine names it (Z:/tmp/a.xlsx), through the Wine prefix's
    drive links; any other path as it is."""
    match = re.match(r"([A-Za-z]):[\\/](.*)", path, re.S)
    if not match:
        return path
    drives = os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "dosdevices")
    root = os.path.realpath(os.path.join(drives, match.group(1).lower() + ":"))
    return os.path.join(root, match.group(2).replace("\\", "/"))


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


class Office:
    def __enter__(self):
        self.tmp = tempfile.mkdtemp()
        pipe = f"velmo_oracle_{os.getpid()}"
        self.proc = subprocess.Popen(
            [shutil.which("soffice"), f"-env:UserInstallation=file://{self.tmp}/profile", "--headless",
             "--invisible", "--norestore", "--nologo", f"--accept=pipe,name={pipe};urp;"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(1200):
            try:
                ctx = resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
                break
            except NoConnectException:
                time.sleep(0.5)
        else:
            raise RuntimeError("LibreOffice did not start")
        self.desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        return self

    def load(self, path):
        return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(host_path(path))), "_blank", 0,
                                                 (prop("Hidden", True),))

    def __exit__(self, *exc):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)


def column_name(c):
    s = ""
    c += 1
    while c:
        c, d = divmod(c - 1, 26)
        s = chr(65 + d) + s
    return s


def address(a):
    return f"{column_name(a.StartColumn)}{a.StartRow + 1}:{column_name(a.EndColumn)}{a.EndRow + 1}"


def workbook(doc):
    doc.calculateAll()
    sheets = doc.Sheets
    out = {"active": doc.CurrentController.ActiveSheet.Name, "sheets": list(sheets.ElementNames),
           "names": sorted(doc.NamedRanges.ElementNames), "cells": {}, "merged": {}, "notes": {}, "objects": {}}
    for name in sheets.ElementNames:
        sheet = sheets.getByName(name)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        last_row, last_col = cursor.RangeAddress.EndRow, cursor.RangeAddress.EndColumn
        cells, merged = {}, []
        data = sheet.getCellRangeByPosition(0, 0, last_col, last_row)
        formulas = data.getFormulaArray()
        for r in range(last_row + 1):
            for c in range(last_col + 1):
                cell = sheet.getCellByPosition(c, r)
                f = formulas[r][c]
                text = cell.String
                if f == "" and text == "":
                    continue
                cells[f"{column_name(c)}{r + 1}"] = [f if f.startswith("=") else "", text]
        # Merged areas, each reported once at its top-left cell.
        for r in range(last_row + 1):
            for c in range(last_col + 1):
                cur = sheet.createCursorByRange(sheet.getCellRangeByPosition(c, r, c, r))
                cur.collapseToMergedArea()
                a = cur.RangeAddress
                if (a.EndRow > a.StartRow or a.EndColumn > a.StartColumn) and a.StartRow == r and a.StartColumn == c:
                    merged.append(address(a))
        out["cells"][name] = cells
        out["names"] += sorted(f"{name}!{n}" for n in sheet.NamedRanges.ElementNames)
        out["merged"][name] = merged
        out["notes"][name], out["objects"][name] = notes_and_objects(sheet)
    return out


def notes_and_objects(sheet):
    """The cells holding notes, and each drawing object as [name, anchor cell or "sheet",
    width, height] (1/100 mm), in the order of the draw page; notes' boxes left out."""
    notes = []
    for i in range(sheet.Annotations.Count):
        p = sheet.Annotations.getByIndex(i).Position
        notes.append(f"{column_name(p.Column)}{p.Row + 1}")
    objects = []
    page = sheet.DrawPage
    for i in range(page.Count):
        shape = page.getByIndex(i)
        if shape.ShapeType == "com.sun.star.drawing.CaptionShape":
            continue
        try:
            a = shape.Anchor.CellAddress
            where = f"{column_name(a.Column)}{a.Row + 1}"
        except Exception:  # anchored to the page, not a cell
            where = "sheet"
        objects.append([shape.Name, where, shape.Size.Width, shape.Size.Height])
    return sorted(notes), objects


def apply(office, job):
    doc = office.load(job["file"])
    try:
        for op in job["ops"]:
            name, args = op[0], op[1:]
            sheets = doc.Sheets
            if name == "deleteSheet":
                sheets.removeByName(sheets.ElementNames[args[0] - 1])
            elif name == "activateSheet":
                doc.CurrentController.setActiveSheet(sheets.getByIndex(args[0] - 1))
            elif name in ("merge", "unmerge"):
                sheet = sheets.getByIndex(args[0] - 1)
                target = sheet.getCellRangeByName(args[1])
                if name == "merge":
                    # As Excel merges: the other cells lose their values and formulas.
                    a = target.RangeAddress
                    for r in range(a.StartRow, a.EndRow + 1):
                        for c in range(a.StartColumn, a.EndColumn + 1):
                            if (r, c) != (a.StartRow, a.StartColumn):
                                sheet.getCellRangeByPosition(c, r, c, r).clearContents(VALUE | DATETIME | STRING | FORMULA)
                target.merge(name == "merge")
            elif name in ("insertRows", "insertColumns", "insertCells"):
                sheet = sheets.getByIndex(args[0] - 1)
                if name == "insertRows":
                    area = sheet.getCellRangeByPosition(0, args[1] - 1, 0, args[1] + args[2] - 2)
                    mode = "rows"
                elif name == "insertColumns":
                    area = sheet.getCellRangeByPosition(args[1] - 1, 0, args[1] + args[2] - 2, 0)
                    mode = "columns"
                else:
                    area, mode = sheet.getCellRangeByName(args[1]), args[2]
                sheet.insertCells(area.RangeAddress, uno.Enum("com.sun.star.sheet.CellInsertMode", INSERT_MODES[mode]))
            else:
                raise ValueError(name)
        return workbook(doc)
    finally:
        doc.close(True)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        batch = json.load(f)
    result = {"dump": {}, "apply": []}
    with Office() as office:
        for path in batch.get("dump", []):
            doc = office.load(path)
            try:
                result["dump"][path] = workbook(doc) if doc else None
            finally:
                if doc:
                    doc.close(True)
        for job in batch.get("apply", []):
            result["apply"].append(apply(office, job))
    print(json.dumps(result, ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    main()
