#!/usr/bin/env bash
# Times velmoexcel-cli with the change report (--report FILE) against without it; see
# bench/README.md.
#   1. the 1,000,000-cell workbook of run-cli.sh, 50 pairs (a tenth of the cells change)
#   2. 1,000,000 cells that all change (every.xlsx), 50 pairs: the report's memory per change
# BENCH_BUILD_DIR (default build-bench) and WORK_DIR (default /tmp/velmo-cli-bench, shared
# with run-cli.sh) may be set. Median of 5 runs on fresh copies (RUNS), as processor time (user +
# system) and wall time; peak memory the largest. The report is written inside the timed run.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3-xlsxwriter time
source "$ROOT/bench/measure.sh"
export RUNS=${RUNS:-5}
bench_build /tmp/velmo-cli-bench velmoexcel-cli
cli="$BUILD_DIR/cli/velmoexcel-cli"
[ -f "$work/inputs/big.xlsx" ] || /usr/bin/python3 "$ROOT/bench/make_cli_workloads.py" "$work/inputs"
[ -f "$work/inputs/every.xlsx" ] || /usr/bin/python3 "$ROOT/bench/make_report_workload.py" "$work/inputs"

fresh_big() { cp "$work/inputs/big.xlsx" "$work/big.xlsx"; rm -f "$work/report.csv"; }
fresh_every() { cp "$work/inputs/every.xlsx" "$work/every.xlsx"; rm -f "$work/report.csv"; }

read -r off offw off_kib < <(measure_cpu fresh_big "$cli" --pairs "$work/inputs/pairs50.tsv" "$work/big.xlsx")
read -r on onw on_kib < <(measure_cpu fresh_big "$cli" --report "$work/report.csv" --pairs "$work/inputs/pairs50.tsv" "$work/big.xlsx")
big_rows=$(( $(wc -l < "$work/report.csv") - 1 ))
read -r eoff eoffw eoff_kib < <(measure_cpu fresh_every "$cli" --pairs "$work/inputs/pairs50.tsv" "$work/every.xlsx")
read -r eon eonw eon_kib < <(measure_cpu fresh_every "$cli" --report "$work/report.csv" --pairs "$work/inputs/pairs50.tsv" "$work/every.xlsx")
every_rows=$(( $(wc -l < "$work/report.csv") - 1 ))
every_mib=$(( $(stat -c %s "$work/report.csv") / 1048576 ))

awk -v off="$off" -v on="$on" -v offw="$offw" -v onw="$onw" -v ok="$off_kib" -v onk="$on_kib" -v rows="$big_rows" \
    -v eoff="$eoff" -v eon="$eon" -v eoffw="$eoffw" -v eonw="$eonw" -v eok="$eoff_kib" -v eonk="$eon_kib" \
    -v erows="$every_rows" -v emib="$every_mib" 'BEGIN {
  printf "processor seconds (wall seconds)\n"
  printf "1. 1,000,000 cells, 50 pairs, %d changes\n", rows
  printf "   without: %.2f (%.2f), peak %.0f MiB; --report: %.2f (%.2f), peak %.0f MiB; ratio %.2f (target <= 1.3)\n", off, offw, ok/1024, on, onw, onk/1024, on/off
  printf "2. 1,000,000 cells, all %d changed (report %d MiB)\n", erows, emib
  printf "   without: %.2f (%.2f), peak %.0f MiB; --report: %.2f (%.2f), peak %.0f MiB; ratio %.2f; %.0f bytes per change held\n", eoff, eoffw, eok/1024, eon, eonw, eonk/1024, eon/eoff, (eonk-eok)*1024/erows
}'
