#!/usr/bin/python3
"""Prints the formatting runs of cells as an independent reader sees them, as JSON:
{"Sheet!A1": [["text", bold, italic], ...]} (a plain cell: one run with no format, [text, null, null]).

richruns.py FILE SHEET!REF...   .xlsx read with ElementTree, .xls through xlrd's runlists.
"""
import json
import sys


NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def xlsx_runs(path, refs):
    """The string items read straight from the package with ElementTree: run text, <b> and <i>
    in the run properties; "phonetic" lists the <rPh> texts and whether <phoneticPr> is there."""
    import re
    import zipfile
    import xml.etree.ElementTree as ET
    z = zipfile.ZipFile(path)
    book = ET.fromstring(z.read("xl/workbook.xml"))
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels}
    rid = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
    sheets = {s.get("name"): "xl/" + targets[s.get(rid)].lstrip("/").replace("xl/", "", 1) for s in book.iter(NS + "sheet")}
    sst = ET.fromstring(z.read("xl/sharedStrings.xml")) if "xl/sharedStrings.xml" in z.namelist() else None
    items = list(sst) if sst is not None else []

    def item_runs(si):
        runs = []
        for child in si:
            if child.tag == NS + "t":
                runs.append([child.text or "", None, None])
            elif child.tag == NS + "r":
                rpr = child.find(NS + "rPr")
                text = "".join(t.text or "" for t in child.findall(NS + "t"))
                runs.append([text, rpr is not None and rpr.find(NS + "b") is not None,
                             rpr is not None and rpr.find(NS + "i") is not None])
        phonetic = ["".join(t.text or "" for t in p.findall(NS + "t")) for p in si.findall(NS + "rPh")]
        if phonetic or si.find(NS + "phoneticPr") is not None:
            runs.append({"phonetic": phonetic, "properties": si.find(NS + "phoneticPr") is not None})
        return runs

    out = {}
    for ref in refs:
        sheet, cell = ref.rsplit("!", 1)
        root = ET.fromstring(z.read(sheets[sheet]))
        c = next((c for c in root.iter(NS + "c") if c.get("r") == cell), None)
        if c is None:
            out[ref] = None
        elif c.get("t") == "s":
            out[ref] = item_runs(items[int(c.find(NS + "v").text)])
        elif c.get("t") == "inlineStr":
            out[ref] = item_runs(c.find(NS + "is"))
        else:
            out[ref] = [[c.findtext(NS + "v"), None, None]]
    return out


def xls_runs(path, refs):
    import xlrd
    from openpyxl.utils.cell import coordinate_from_string, column_index_from_string
    book = xlrd.open_workbook(path, formatting_info=True)
    out = {}
    for ref in refs:
        sheet_name, cell = ref.rsplit("!", 1)
        sheet = book.sheet_by_name(sheet_name)
        col, row = coordinate_from_string(cell)
        r, c = row - 1, column_index_from_string(col) - 1
        text = str(sheet.cell_value(r, c))
        runlist = sheet.rich_text_runlist_map.get((r, c))
        if not runlist:
            out[ref] = [[text, None, None]]
            continue
        runs = []
        starts = [s for s, _ in runlist] + [len(text)]
        if runlist[0][0] > 0:
            font = book.font_list[book.xf_list[sheet.cell_xf_index(r, c)].font_index]
            runs.append([text[:runlist[0][0]], bool(font.bold), bool(font.italic)])
        for i, (start, font_index) in enumerate(runlist):
            font = book.font_list[font_index]
            runs.append([text[start:starts[i + 1]], bool(font.bold), bool(font.italic)])
        out[ref] = runs
    return out


if __name__ == "__main__":
    path, refs = sys.argv[1], sys.argv[2:]
    runs = xls_runs(path, refs) if path.lower().endswith(".xls") else xlsx_runs(path, refs)
    json.dump(runs, sys.stdout, ensure_ascii=False)
