#!/usr/bin/env bash
# Times velmoexcel-cli on generated workloads (Release build); see bench/README.md.
#   1. 200 workbooks of 2,000 cells, 20 pairs: --jobs 1 against the default (all cores)
#   2. one 1,000,000-cell workbook, 50 pairs, against the zip floor of bench_engine (one core):
#      the engine benchmark's own workload (written as Excel writes, shared strings; also run on
#      one core with taskset), and the same size written by xlsxwriter (inline strings)
#   3. 100,000 cells with 10,000 pairs against the same cells with 1 pair
# BENCH_BUILD_DIR (default build-bench) and WORK_DIR (default /tmp/velmo-cli-bench) may be set.
# Each figure is the median of 3 runs on fresh copies; peak memory is the largest of them.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3-xlsxwriter time
source "$ROOT/bench/measure.sh"
bench_build /tmp/velmo-cli-bench velmoexcel-cli bench_engine
cli="$BUILD_DIR/cli/velmoexcel-cli"
engine="$BUILD_DIR/bench/bench_engine"
[ -f "$work/inputs/many.xlsx" ] || /usr/bin/python3 "$ROOT/bench/make_cli_workloads.py" "$work/inputs"
# 250 distinct strings over 500,000 string cells: 50 of them cover a tenth of the cells.
if [ ! -f "$work/inputs/excel.xlsx" ]; then
    "$engine" generate "$work/inputs/excel.xlsx" 50000 20 250 >/dev/null
    for i in $(seq 0 49); do printf 'item %d of the pool\treplacement %d\n' "$i" "$i"; done > "$work/inputs/pairs50-excel.tsv"
fi

fresh_small() { rm -rf "$work/small"; cp -r "$work/inputs/small" "$work/small"; }
fresh_big() { cp "$work/inputs/big.xlsx" "$work/big.xlsx"; }
fresh_excel() { cp "$work/inputs/excel.xlsx" "$work/excel.xlsx"; }
fresh_many() { cp "$work/inputs/many.xlsx" "$work/many.xlsx"; }
nothing() { :; }

small=()
for f in "$work"/inputs/small/*.xlsx; do small+=("$work/small/$(basename "$f")"); done

read -r one one_kib < <(measure fresh_small "$cli" --jobs 1 --pairs "$work/inputs/pairs20.tsv" "${small[@]}")
read -r all all_kib < <(measure fresh_small "$cli" --pairs "$work/inputs/pairs20.tsv" "${small[@]}")
read -r xfloor xfloor_kib < <(measure nothing "$engine" floor "$work/inputs/excel.xlsx" "$work/floor.xlsx")
read -r excel excel_kib < <(measure fresh_excel "$cli" --pairs "$work/inputs/pairs50-excel.tsv" "$work/excel.xlsx")
# The same on one core: a big part's deflate is shared over the cores, so this shows what a
# machine without a second one gets.
read -r excel1 excel1_kib < <(measure fresh_excel taskset -c 0 "$cli" --pairs "$work/inputs/pairs50-excel.tsv" "$work/excel.xlsx")
read -r floor floor_kib < <(measure nothing "$engine" floor "$work/inputs/big.xlsx" "$work/floor.xlsx")
read -r big big_kib < <(measure fresh_big "$cli" --pairs "$work/inputs/pairs50.tsv" "$work/big.xlsx")
read -r p1 p1_kib < <(measure fresh_many "$cli" --pairs "$work/inputs/pairs1.tsv" "$work/many.xlsx")
read -r p10k p10k_kib < <(measure fresh_many "$cli" --pairs "$work/inputs/pairs10000.tsv" "$work/many.xlsx")

awk -v one="$one" -v all="$all" -v ok="$one_kib" -v ak="$all_kib" \
    -v xfloor="$xfloor" -v xfk="$xfloor_kib" -v excel="$excel" -v ek="$excel_kib" -v excel1="$excel1" \
    -v floor="$floor" -v fk="$floor_kib" -v big="$big" -v bk="$big_kib" \
    -v p1="$p1" -v p1k="$p1_kib" -v p10k="$p10k" -v p10kk="$p10k_kib" -v cores="$(nproc)" 'BEGIN {
  printf "1. 200 workbooks x 2,000 cells, 20 pairs\n"
  printf "   --jobs 1: %.2f s (peak %.0f MiB); default (%d cores): %.2f s (peak %.0f MiB); speed-up %.2fx\n", one, ok/1024, cores, all, ak/1024, one/all
  printf "2. 1,000,000 cells, 50 pairs\n"
  printf "   as Excel writes it:  floor %.2f s (peak %.0f MiB); cli %.2f s (peak %.0f MiB); ratio %.2f (target <= 2)\n", xfloor, xfk/1024, excel, ek/1024, excel/xfloor
  printf "   the same, one core:  cli %.2f s (taskset -c 0); ratio %.2f\n", excel1, excel1/xfloor
  printf "   xlsxwriter, inline:  floor %.2f s (peak %.0f MiB); cli %.2f s (peak %.0f MiB); ratio %.2f\n", floor, fk/1024, big, bk/1024, big/floor
  printf "3. 100,000 cells\n"
  printf "   1 pair: %.2f s (peak %.0f MiB); 10,000 pairs: %.2f s (peak %.0f MiB); ratio %.2f (target <= 3)\n", p1, p1k/1024, p10k, p10kk/1024, p10k/p1
}'
