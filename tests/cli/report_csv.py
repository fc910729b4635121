#!/usr/bin/python3
"""Reads a change report (CSV) with independent readers, for the tests.

rows FILE   python's csv module: prints {"bom": bool, "crlf": bool, "rows": [[...], ...]}
lo FILE     LibreOffice opens the CSV (UTF-8, comma, double quotes) and saves it as .xlsx,
            which openpyxl reads: prints {"rows": [[...], ...]}, a formula cell as "formula:" and its text
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl


def rows(path):
    with open(path, "rb") as f:
        raw = f.read()
    with open(path, encoding="utf-8-sig", newline="") as f:
        data = [row for row in csv.reader(f, strict=True)]
    crlf = raw.endswith(b"\r\n") and raw.count(b"\r\n") >= len(data)
    return {"bom": raw.startswith(b"\xef\xbb\xbf"), "crlf": crlf, "rows": data}


def lo(path):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--infilter=CSV:44,34,76,1,,0,false,false", "--convert-to", "xlsx", "--outdir", tmp, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        out = os.path.join(tmp, os.path.splitext(os.path.basename(path))[0] + ".xlsx")
        ws = openpyxl.load_workbook(out).active
        # A cell LibreOffice took for a formula is marked, so a test can tell it from a text.
        data = [["" if c.value is None else ("formula:" if c.data_type == "f" else "") + str(c.value) for c in row]
                for row in ws.iter_rows()]
    return {"rows": data}


if __name__ == "__main__":
    result = rows(sys.argv[2]) if sys.argv[1] == "rows" else lo(sys.argv[2])
    json.dump(result, sys.stdout, ensure_ascii=False)
