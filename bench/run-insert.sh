#!/bin/sh
# Builds the engine benchmark (Release) and compares inserting a row at row 2 of the
# 1,000,000-cell workbook (open + insertRows + save: every cell below moves, every formula and
# range is looked at) with the engine benchmark's floor (inflate every entry, deflate the
# changed ones, write the archive). Runs both 5 times, interleaved; prints the ratio of the
# medians and of the best runs (the machine may be shared).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
work=${WORK_DIR:-$(mktemp -d)}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_engine -j2 >/dev/null
bench="$build/bench/bench_engine"
workload="$work/workload-20000.xlsx"
[ -f "$workload" ] || "$bench" generate "$workload" 50000 20 20000 >/dev/null

field() { sed -n "s/^$1 //p"; }
median() { sort -n | sed -n 3p; }
best() { sort -n | sed -n 1p; }
for i in 1 2 3 4 5; do
  "$bench" floor "$workload" "$work/floor.xlsx" > "$work/floor.$i"
  cp "$workload" "$work/insert.xlsx"
  "$bench" insert "$work/insert.xlsx" > "$work/insert.$i"
done
floor=$(cat "$work"/floor.* | field floor_ms | median)
insert=$(cat "$work"/insert.* | field insert_total_ms | median)
floorBest=$(cat "$work"/floor.* | field floor_ms | best)
insertBest=$(cat "$work"/insert.* | field insert_total_ms | best)
xml=$(field sheet_xml_bytes < "$work/floor.1")
peak=$(cat "$work"/insert.* | field peak_kib | sort -n | tail -1)
echo "insert run (the median one):"
grep -l "^insert_total_ms $insert\$" "$work"/insert.* | head -1 | xargs cat | sed 's/^/  /'
echo "floor: $floor ms (median)"
awk -v f="$floor" -v e="$insert" -v fb="$floorBest" -v eb="$insertBest" -v x="$xml" -v p="$peak" 'BEGIN {
  printf "ratio insert/floor: %.2f of the medians, %.2f of the best runs (target <= 3)\n", e / f, eb / fb;
  printf "peak memory: %.0f MiB = %.2f x sheet XML of %.0f MiB\n", p / 1024, p * 1024 / x, x / 1048576 }'
