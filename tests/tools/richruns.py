#!/usr/bin/python3
"""Prints the formatting runs of cells as an independent reader sees them, as JSON:
{"Sheet!A1": [["text", bold, italic], ...]} (a plain cell: one run with no format, [text, null, null]).

richruns.py FILE SHEET!REF...   .xlsx read with ElementTree, .xls through xlrd's runlists (bold:
a font weight of 700 or more) and its shared string table's phonetic data read from the records.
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


def xls_phonetics(path):
    """{(sheet number, row, column): [phonetic texts]} of every LabelSst cell whose shared
    string has phonetic data (an ExtRst), read from the workbook stream's records."""
    import struct
    import olefile
    data = olefile.OleFileIO(path).openstream("Workbook").read()
    recs, pos = [], 0
    while pos + 4 <= len(data):
        rt, ln = struct.unpack_from("<HH", data, pos)
        recs.append((pos, rt, data[pos + 4:pos + 4 + ln]))
        pos += 4 + ln
    first = next(i for i, (_, rt, _) in enumerate(recs) if rt == 0x00FC)
    chunks = [recs[first][2]]
    for _, rt, body in recs[first + 1:]:
        if rt != 0x003C:
            break
        chunks.append(body)
    at = [0, 8]  # chunk, offset

    def take(n):
        out = b""
        while len(out) < n:
            if at[1] == len(chunks[at[0]]):
                at[0], at[1] = at[0] + 1, 0
            got = chunks[at[0]][at[1]:at[1] + n - len(out)]
            at[1] += len(got)
            out += got
        return out

    phonetic = {}
    for index in range(struct.unpack_from("<I", chunks[0], 4)[0]):
        cch, flags = struct.unpack("<HB", take(3))
        runs = struct.unpack("<H", take(2))[0] if flags & 8 else 0
        ext = struct.unpack("<I", take(4))[0] if flags & 4 else 0
        left, wide = cch, flags & 1
        while left:
            if at[1] == len(chunks[at[0]]):
                at[0], at[1] = at[0] + 1, 0
                wide = take(1)[0] & 1
            n = min(left, (len(chunks[at[0]]) - at[1]) // (2 if wide else 1))
            take(n * (2 if wide else 1))
            left -= n
        take(4 * runs)
        if ext:
            rst = take(ext)
            count = struct.unpack_from("<H", rst, 10)[0]
            phonetic[index] = [rst[14:14 + 2 * count].decode("utf-16-le")] if count else []
    bofs = [struct.unpack_from("<I", body)[0] for _, rt, body in recs if rt == 0x0085]
    out = {}
    for n, bof in enumerate(bofs):
        for pos, rt, body in recs:
            if pos > bof and rt == 0x000A:
                break
            if pos > bof and rt == 0x00FD:
                r, c, _, isst = struct.unpack_from("<HHHI", body)
                if isst in phonetic:
                    out[(n, r, c)] = phonetic[isst]
    return out


def xls_runs(path, refs):
    import xlrd
    from openpyxl.utils.cell import coordinate_from_string, column_index_from_string
    book = xlrd.open_workbook(path, formatting_info=True)
    phonetics = xls_phonetics(path)
    out = {}
    for ref in refs:
        sheet_name, cell = ref.rsplit("!", 1)
        sheet = book.sheet_by_name(sheet_name)
        col, row = coordinate_from_string(cell)
        r, c = row - 1, column_index_from_string(col) - 1
        text = str(sheet.cell_value(r, c))
        runlist = sheet.rich_text_runlist_map.get((r, c))
        runs = []
        if not runlist:
            runs.append([text, None, None])
        else:
            starts = [s for s, _ in runlist] + [len(text)]
            if runlist[0][0] > 0:
                font = book.font_list[book.xf_list[sheet.cell_xf_index(r, c)].font_index]
                runs.append([text[:runlist[0][0]], font.weight >= 700, bool(font.italic)])
            for i, (start, font_index) in enumerate(runlist):
                font = book.font_list[font_index]
                runs.append([text[start:starts[i + 1]], font.weight >= 700, bool(font.italic)])
        phonetic = phonetics.get((book.sheet_names().index(sheet_name), r, c))
        if phonetic is not None:
            runs.append({"phonetic": phonetic, "properties": True})
        out[ref] = runs
    return out


if __name__ == "__main__":
    path, refs = sys.argv[1], sys.argv[2:]
    runs = xls_runs(path, refs) if path.lower().endswith(".xls") else xlsx_runs(path, refs)
    json.dump(runs, sys.stdout, ensure_ascii=False)
