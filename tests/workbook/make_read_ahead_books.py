#!/usr/bin/python3
"""Writes two workbooks of 48,000 cells (4,000 rows x 12 columns) of every kind of value into a
folder, with xlsxwriter: shared.xlsx (shared strings) and inline.xlsx (constant-memory mode:
inline strings). Big enough that the engine reads them with a second thread."""
import datetime
import os
import sys

import xlsxwriter


def write(path, options):
    book = xlsxwriter.Workbook(path, options)
    sheet = book.add_worksheet("Data")
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    money = book.add_format({"num_format": "#,##0.00"})
    for r in range(4000):
        sheet.write_string(r, 0, "text %d" % r)
        sheet.write_number(r, 1, r * 1.25)
        sheet.write_number(r, 2, r, money)
        sheet.write_datetime(r, 3, datetime.datetime(2024, 1, 1) + datetime.timedelta(days=r), date)
        sheet.write_boolean(r, 4, r % 2 == 0)
        sheet.write_formula(r, 5, '="f"&%d' % r, None, "f%d" % r)
        if r % 3:
            sheet.write_string(r, 6, "k%d & <%d>" % (r % 50, r))
        else:
            sheet.write_blank(r, 6, None, money)
        sheet.write_formula(r, 7, "=1/0", None, "#DIV/0!")
        sheet.write_string(r, 8, "中文 %d" % (r % 7))
        sheet.write_number(r, 9, -r / 3)
        sheet.write_string(r, 10, "_x0041_ %d" % r)
        sheet.write_number(r, 11, 10 ** (r % 20))
    book.close()


folder = sys.argv[1]
write(os.path.join(folder, "shared.xlsx"), {})
write(os.path.join(folder, "inline.xlsx"), {"constant_memory": True})
