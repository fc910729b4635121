#!/usr/bin/env bash
# Takes the README's pictures of the window in Mode 2 and after a finished run
# (docs/window-mode2.png, docs/window-run-finished.png) under a virtual display, on workbooks
# made by openpyxl and xlwt. Needs a Release build in build/ (./test.sh) and xvfb-run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
cmake --build "$BUILD" --target window_shots >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import os, sys, openpyxl, xlwt
work = sys.argv[1]
for name in ["华东区报价单.xlsx", "华南区报价单.xlsx", "西南区报价单.xlsx"]:
    wb = openpyxl.Workbook(); ws = wb.active
    ws.append(["联系人", "区域名称", "季度目标", "负责人电话"]); wb.save(os.path.join(work, name))
book = xlwt.Workbook(); sheet = book.add_sheet("报价")
for c, text in enumerate(["联系人", "区域名称", "季度目标", "负责人电话"]):
    sheet.write(0, c, text)
book.save(os.path.join(work, "华北区报价单.xls"))
for i in range(1, 7):
    wb = openpyxl.Workbook(); ws = wb.active
    ws.append(["订单", "状态"]); ws.append([f"A-{i:03}", "待处理"]); ws.append([f"B-{i:03}", "取消"])
    wb.save(os.path.join(work, f"订单_{i}.xlsx"))
PY
# A home of its own: the run keeps its originals under the user's data folder.
HOME="$work" xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD/docs/shots/window_shots" "$work" "$ROOT/docs"
echo "docs/window-mode2.png and docs/window-run-finished.png written"
