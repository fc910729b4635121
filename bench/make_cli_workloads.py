#!/usr/bin/python3
"""Writes the command-line benchmark's workbooks (with xlsxwriter, an independent producer)
and pairs files into a folder.

  small/book000.xlsx .. book199.xlsx  2,000 cells each (100 rows x 20 columns), pairs20.tsv
  big.xlsx                            1,000,000 cells (50,000 x 20), pairs50.tsv
  many.xlsx                           100,000 cells (5,000 x 20), pairs10000.tsv, pairs1.tsv
About one cell in ten matches a find text; the rest are distinct strings and numbers.
"""
import os
import random
import sys

import xlsxwriter


def write_book(path, rows, columns, finds, seed):
    rnd = random.Random(seed)
    book = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = book.add_worksheet("Data")
    for r in range(rows):
        for c in range(columns):
            roll = rnd.random()
            if roll < 0.1:
                sheet.write_string(r, c, rnd.choice(finds))
            elif roll < 0.4:
                sheet.write_number(r, c, rnd.randint(0, 10**6) / 8)
            else:
                sheet.write_string(r, c, "cell %d-%d" % (r, c))
    book.close()


def write_pairs(path, finds):
    with open(path, "w", encoding="utf-8") as f:
        for i, find in enumerate(finds):
            f.write("%s\treplacement %d\n" % (find, i))


def main(folder):
    os.makedirs(os.path.join(folder, "small"), exist_ok=True)
    finds20 = ["key %d" % i for i in range(20)]
    for i in range(200):
        write_book(os.path.join(folder, "small", "book%03d.xlsx" % i), 100, 20, finds20, i)
    write_pairs(os.path.join(folder, "pairs20.tsv"), finds20)

    finds50 = ["key %d" % i for i in range(50)]
    write_book(os.path.join(folder, "big.xlsx"), 50000, 20, finds50, 1000)
    write_pairs(os.path.join(folder, "pairs50.tsv"), finds50)

    finds10000 = ["key %d" % i for i in range(10000)]
    write_book(os.path.join(folder, "many.xlsx"), 5000, 20, finds10000, 2000)
    write_pairs(os.path.join(folder, "pairs10000.tsv"), finds10000)
    write_pairs(os.path.join(folder, "pairs1.tsv"), finds10000[:1])


if __name__ == "__main__":
    main(sys.argv[1])
