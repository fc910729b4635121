#!/usr/bin/env bash
# Times velmoexcel-cli on .xls workloads written by python3-xlwt (Release build); see
# bench/README.md.
#   1. 50 workbooks of 5,000 cells, 20 pairs (the default: one workbook per core at a time)
#   2. one 500,000-cell workbook, 20 pairs, against reading its workbook stream alone, and
#      against that plus writing the file back unchanged (the I/O of any in-place save)
#   3. a row inserted at row 2 of that workbook (every cell and reference moved), saved, against
#      the same floors
# BENCH_BUILD_DIR (default build-bench) and WORK_DIR (default /tmp/velmo-xls-bench) may be set.
# Each figure is the median of 3 runs on fresh copies; peak memory is the largest of them.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3-xlwt time
source "$ROOT/bench/measure.sh"
bench_build /tmp/velmo-xls-bench velmoexcel-cli bench_xls
cli="$BUILD_DIR/cli/velmoexcel-cli"
floor="$BUILD_DIR/bench/bench_xls"
[ -f "$work/inputs/big.xls" ] || /usr/bin/python3 "$ROOT/bench/make_xls_workloads.py" "$work/inputs"

fresh_small() { rm -rf "$work/small"; cp -r "$work/inputs/small" "$work/small"; }
fresh_big() { cp "$work/inputs/big.xls" "$work/big.xls"; }
nothing() { :; }

small=()
for f in "$work"/inputs/small/*.xls; do small+=("$work/small/$(basename "$f")"); done

read -r many many_kib < <(measure fresh_small "$cli" --pairs "$work/inputs/pairs20.tsv" "${small[@]}")
changed=$(grep -o '[0-9]* cells changed' "$work/out" | awk '{s += $1} END {print s}')
read -r base base_kib < <(measure nothing "$floor" floor "$work/inputs/big.xls")
read -r sbase sbase_kib < <(measure nothing "$floor" floor-save "$work/inputs/big.xls" "$work/floor.xls")
read -r big big_kib < <(measure fresh_big "$cli" --pairs "$work/inputs/pairs20.tsv" "$work/big.xls")
big_changed=$(grep -o '[0-9]* cells changed' "$work/out")
read -r ins ins_kib < <(measure fresh_big "$floor" insert-rows "$work/big.xls")
stream=$("$floor" floor "$work/inputs/big.xls")

awk -v many="$many" -v mk="$many_kib" -v changed="$changed" -v base="$base" -v bk="$base_kib" \
    -v sbase="$sbase" -v sk="$sbase_kib" -v big="$big" -v gk="$big_kib" -v bc="$big_changed" -v stream="$stream" -v ins="$ins" -v ik="$ins_kib" 'BEGIN {
  printf "1. 50 workbooks x 5,000 cells, 20 pairs: %.2f s (peak %.0f MiB), %d cells changed\n", many, mk/1024, changed
  printf "2. 500,000 cells (workbook stream %.1f MB), 20 pairs (%s)\n", stream/1e6, bc
  printf "   floor (read the stream): %.2f s (peak %.0f MiB); cli %.2f s (peak %.0f MiB); ratio %.2f\n", base, bk/1024, big, gk/1024, big/base
  printf "   floor with the save (read, write back): %.2f s (peak %.0f MiB); ratio %.2f\n", sbase, sk/1024, big/sbase
  printf "3. insertRows at row 2 of the 500,000 cells, saved: %.2f s (peak %.0f MiB); ratio %.2f to the floor, %.2f with the save\n", ins, ik/1024, ins/base, ins/sbase
}'
