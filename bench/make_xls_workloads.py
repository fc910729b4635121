#!/usr/bin/python3
"""Writes the .xls benchmark's workbooks with python3-xlwt (an independent producer) and
their pairs files into a folder.

  small/book00.xls .. book49.xls  5,000 cells each (250 rows x 20 columns), pairs20.tsv
  big.xls                         500,000 cells (25,000 rows x 20 columns), same pairs
About one cell in ten matches a find text; the rest are distinct strings and numbers.
"""
import os
import random
import sys

import xlwt


def write_book(path, rows, columns, finds, seed):
    rnd = random.Random(seed)
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Data")
    for r in range(rows):
        row = sheet.row(r)
        for c in range(columns):
            roll = rnd.random()
            if roll < 0.1:
                row.write(c, rnd.choice(finds))
            elif roll < 0.4:
                row.write(c, rnd.randint(0, 10**6) / 8)
            else:
                row.write(c, "cell %d-%d" % (r, c))
        if r % 1000 == 999:
            sheet.flush_row_data()
    book.add_sheet("Notes").write(0, 0, "a second sheet")
    book.save(path)


def main(folder):
    os.makedirs(os.path.join(folder, "small"), exist_ok=True)
    finds = ["key %d" % i for i in range(20)]
    with open(os.path.join(folder, "pairs20.tsv"), "w", encoding="utf-8") as f:
        for i, find in enumerate(finds):
            f.write("%s\treplacement %d\n" % (find, i))
    for i in range(50):
        write_book(os.path.join(folder, "small", "book%02d.xls" % i), 250, 20, finds, i)
    write_book(os.path.join(folder, "big.xls"), 25000, 20, finds, 1000)


if __name__ == "__main__":
    main(sys.argv[1])
