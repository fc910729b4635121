#!/usr/bin/env python3
"""Runs programs of the build machine for Windows test suites under Wine.

Wine starts a Unix program from a Windows one but never reports its end, so the suites'
independent producers and readers (python3 with openpyxl and xlrd, LibreOffice, lupdate) are
run here instead: a suite writes ID.req (JSON: program, arguments, cwd, merged, input) into the
bridge folder, this serves it and writes ID.done (JSON: code, stdout, stderr). Windows paths in
the arguments and the working folder (Z:\\..., C:/..., file://Z:/...) become Unix ones through
the Wine prefix's drive links, and back again where the program's output names them.

    host-bridge.py FOLDER        serves FOLDER until killed
"""
import base64
import json
import os
import re
import subprocess
import sys
import threading
import time

FOLDER = sys.argv[1]
DOSDEVICES = os.path.join(os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")), "dosdevices")
# A drive path at the start of an argument, after "=", or after "file://".
WINDOWS_PATH = re.compile(r"(^|=|file://)([A-Za-z]):[\\/]([^;]*)")


def unix_path(match):
    root = os.path.realpath(os.path.join(DOSDEVICES, match.group(2).lower() + ":"))
    return match.group(1) + os.path.join(root, match.group(3).replace("\\", "/"))


def to_unix(text):
    return WINDOWS_PATH.sub(unix_path, text)


def serve(request_path):
    base = request_path[: -len(".req")]
    taken = base + ".taken"
    try:
        os.rename(request_path, taken)  # claimed once
    except OSError:
        return
    with open(taken, encoding="utf-8") as f:
        request = json.load(f)
    os.remove(taken)
    command = [to_unix(request["program"])] + [to_unix(a) for a in request["arguments"]]
    # A reader that names its files in its output names them as the suite gave them.
    renamed = sorted(((u.encode(), w.encode()) for u, w in zip(command[1:], request["arguments"]) if u != w),
                     key=lambda pair: -len(pair[0]))
    try:
        done = subprocess.run(command, cwd=to_unix(request["cwd"]) or None,
                              input=base64.b64decode(request.get("input", "")),
                              stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT if request.get("merged") else subprocess.PIPE)
        stdout = done.stdout
        for unix, windows in renamed:
            stdout = stdout.replace(unix, windows)
        reply = {"code": done.returncode if done.returncode >= 0 else -1,
                 "stdout": base64.b64encode(stdout).decode(),
                 "stderr": base64.b64encode(done.stderr or b"").decode()}
    except OSError as e:
        reply = {"code": -1, "stdout": "", "stderr": base64.b64encode(str(e).encode()).decode()}
    with open(base + ".reply", "w", encoding="utf-8") as f:
        json.dump(reply, f)
    os.rename(base + ".reply", base + ".done")


def main():
    os.makedirs(FOLDER, exist_ok=True)
    while True:
        for name in os.listdir(FOLDER):
            if name.endswith(".req"):
                threading.Thread(target=serve, args=(os.path.join(FOLDER, name),), daemon=True).start()
        time.sleep(0.01)


if __name__ == "__main__":
    main()
