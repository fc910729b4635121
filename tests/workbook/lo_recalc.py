#!/usr/bin/python3
"""LibreOffice headless as an independent calculator: recalculates every formula of each
workbook on loading (whatever the cached values say) and prints JSON
{file name: {sheet: CSV text of the computed values}}, all files in one run.

Usage: lo_recalc.py FILE...
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

RECALC_ALWAYS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""
# Comma-separated, double quotes, UTF-8, values as shown, every sheet to a file of its own.
CSV = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"


def main(paths):
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(f"{tmp}/profile/user")
        with open(f"{tmp}/profile/user/registrymodifications.xcu", "w") as f:
            f.write(RECALC_ALWAYS)
        subprocess.run([shutil.which("soffice"), f"-env:UserInstallation=file://{tmp}/profile", "--headless",
                        "--convert-to", CSV, "--outdir", f"{tmp}/out"] + paths,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        out = {}
        for p in paths:
            base = os.path.splitext(os.path.basename(p))[0]
            sheets = {}
            for csv in glob.glob(os.path.join(tmp, "out", glob.escape(base) + "-*.csv")):
                with open(csv, encoding="utf-8") as f:
                    sheets[os.path.basename(csv)[len(base) + 1:-4]] = f.read()
            out[os.path.basename(p)] = sheets
        return out


if __name__ == "__main__":
    print(json.dumps(main(sys.argv[1:]), ensure_ascii=False))
