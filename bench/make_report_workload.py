#!/usr/bin/python3
"""Writes the change report benchmark's extra workbook (xlsxwriter, an independent producer):
every.xlsx, 1,000,000 cells (50,000 x 20) that all hold one of 50 find texts, so that a run
changes every cell; pairs50.tsv of make_cli_workloads.py replaces them.
"""
import os
import sys

import xlsxwriter


def main(folder):
    os.makedirs(folder, exist_ok=True)
    book = xlsxwriter.Workbook(os.path.join(folder, "every.xlsx"), {"constant_memory": True})
    sheet = book.add_worksheet("Data")
    for r in range(50000):
        for c in range(20):
            sheet.write_string(r, c, "key %d" % ((r * 20 + c) % 50))
    book.close()


if __name__ == "__main__":
    main(sys.argv[1])
