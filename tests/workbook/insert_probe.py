#!/usr/bin/python3
"""What openpyxl reads of an .xlsx workbook's ranges, for the insertion tests (not our code).

insert_probe.py FILE prints JSON {"names": {name: value}, "sheets": {sheet: {"dimension": ref,
"merged": [...], "formats": [[sqref, [formulas]]...], "validations": [[sqref, formula1,
formula2]...], "links": [ref...], "tables": {name: ref}, "bold": [ref...], "selection": [active,
sqref], "printArea": text}}}.
"""
import json
import sys

import openpyxl


def main():
    wb = openpyxl.load_workbook(sys.argv[1])
    out = {"names": {d.name: d.attr_text for d in wb.defined_names.definedName}, "sheets": {}}
    for ws in wb.worksheets:
        formats = []
        for cf in ws.conditional_formatting:
            formats.append([str(cf.sqref), [f for rule in cf.rules for f in rule.formula]])
        sel = ws.sheet_view.selection[0] if ws.sheet_view.selection else None
        out["sheets"][ws.title] = {
            "dimension": ws.calculate_dimension(),
            "merged": sorted(str(r) for r in ws.merged_cells.ranges),
            "formats": formats,
            "validations": [[str(dv.sqref), dv.formula1, dv.formula2] for dv in ws.data_validations.dataValidation],
            "links": sorted(c.coordinate for row in ws.iter_rows() for c in row if c.hyperlink),
            "tables": dict(ws.tables.items()),  # name -> ref
            "bold": sorted(c.coordinate for row in ws.iter_rows() for c in row if c.font and c.font.b),
            "selection": [sel.activeCell, str(sel.sqref)] if sel else [],
            "printArea": ws.print_area or "",
        }
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main()
