#!/usr/bin/python3
"""Reads compound files with olefile, a reader independent of ours, for tst_wb_cfb.

    cfb_probe.py dump FILE                      JSON: header facts, every directory entry, every stream's hash
    cfb_probe.py cells FILE                     JSON: {sheet: rows of cell values} as xlrd (its own
                                                 compound-file reader included) reads the workbook
    cfb_probe.py same-size FILE STREAM DATA OUT  OUT = FILE with STREAM overwritten by DATA's bytes
                                                 (same length) through olefile's own writer
"""
import hashlib
import json
import shutil
import sys

import olefile


def dump(path):
    # Defects olefile calls "incorrect" (bad FAT entries, sizes, sectors) fail the probe.
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
    entries = []
    for e in ole.direntries:
        if e is None:
            entries.append(None)
            continue
        entries.append({"name": e.name, "type": e.entry_type, "clsid": e.clsid, "state": e.dwUserFlags,
                        "ctime": e.createTime, "mtime": e.modifyTime, "left": e.sid_left,
                        "right": e.sid_right, "child": e.sid_child, "start": e.isectStart, "size": e.size})
    streams = {}
    for parts in ole.listdir(streams=True, storages=False):
        data = ole.openstream(parts).read()
        streams["/".join(parts)] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    return {"sectorSize": ole.sectorsize, "version": ole.dll_version, "miniCutoff": ole.minisectorcutoff,
            "fatSectors": ole.num_fat_sectors, "difatSectors": ole.num_difat_sectors,
            "fileSize": ole._filesize, "entries": entries, "streams": streams}


def cells(path):
    import xlrd
    book = xlrd.open_workbook(path)
    return {s.name: [s.row_values(r) for r in range(s.nrows)] for s in book.sheets()}


def main():
    if sys.argv[1] == "dump":
        print(json.dumps(dump(sys.argv[2])))
    elif sys.argv[1] == "cells":
        print(json.dumps(cells(sys.argv[2])))
    elif sys.argv[1] == "same-size":
        _, _, src, stream, data, out = sys.argv
        shutil.copy(src, out)
        with olefile.OleFileIO(out, write_mode=True) as ole, open(data, "rb") as f:
            ole.write_stream(stream, f.read())


if __name__ == "__main__":
    main()
