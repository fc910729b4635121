#!/usr/bin/python3
"""Packages written part by part for the engine's tests, and LibreOffice as a second reader.

make OUT            reads JSON [[name, text], ...] from stdin and writes them, in that order,
                    into the zip OUT with Python's zipfile (a name may repeat: damaged packages).
soffice FILE...     LibreOffice headless opens every file and saves it as .xlsx (one run for
                    all); JSON {file name: {sheet: {ref: text}}} of each copy as openpyxl reads
                    it, null for a file LibreOffice could not convert.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile


def make(out):
    parts = json.load(sys.stdin)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # "Duplicate name": wanted here
        with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
            for name, text in parts:
                z.writestr(name, text.encode("utf-8"))


def text(v):
    if isinstance(v, float) and v.is_integer() and abs(v) < 1e21:
        return str(int(v))
    return str(v)


def soffice(paths):
    import openpyxl
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        # Every input gets a name of its own in the output folder.
        inputs = []
        for i, p in enumerate(paths):
            copy = os.path.join(tmp, f"in{i}.xlsx")
            shutil.copy(p, copy)
            inputs.append(copy)
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", f"{tmp}/out"] + inputs,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        for i, p in enumerate(paths):
            converted = os.path.join(tmp, "out", f"in{i}.xlsx")
            if not os.path.exists(converted):
                out[os.path.basename(p)] = None
                continue
            wb = openpyxl.load_workbook(converted)
            out[os.path.basename(p)] = {
                ws.title: {c.coordinate: text(c.value) for row in ws.iter_rows() for c in row if c.value is not None}
                for ws in wb.worksheets}
    return out


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "soffice":
        json.dump(soffice(sys.argv[2:]), sys.stdout, ensure_ascii=False)
    else:
        sys.exit("unknown command")
