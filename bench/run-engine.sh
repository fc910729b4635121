#!/bin/sh
# Builds the engine benchmark (Release) and compares the engine with the floor on a
# 1,000,000-cell workbook: open + read every cell + write 10% + save, against inflating every
# entry + deflating the changed ones + writing the archive. Runs both 5 times, interleaved, and
# prints the ratio of the medians and of the best runs (the machine may be shared).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
work=${WORK_DIR:-$(mktemp -d)}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target bench_engine -j2 >/dev/null
bench="$build/bench/bench_engine"
pool=${POOL:-20000} # distinct shared strings; POOL=500000 for a table as big as the sheet
workload="$work/workload-$pool.xlsx"
[ -f "$workload" ] || "$bench" generate "$workload" 50000 20 "$pool" >/dev/null

field() { sed -n "s/^$1 //p"; }
median() { sort -n | sed -n 3p; }
best() { sort -n | sed -n 1p; }
floors=""; engines=""
for i in 1 2 3 4 5; do
  "$bench" floor "$workload" "$work/floor.xlsx" > "$work/floor.$i"
  cp "$workload" "$work/edit.xlsx"
  "$bench" engine "$work/edit.xlsx" > "$work/engine.$i"
done
floor=$(cat "$work"/floor.* | field floor_ms | median)
engine=$(cat "$work"/engine.* | field engine_ms | median)
floorBest=$(cat "$work"/floor.* | field floor_ms | best)
engineBest=$(cat "$work"/engine.* | field engine_ms | best)
xml=$(field sheet_xml_bytes < "$work/floor.1")
peak=$(cat "$work"/engine.* | field peak_kib | sort -n | tail -1)
echo "engine run (the median one):"
grep -l "^engine_ms $engine\$" "$work"/engine.* | head -1 | xargs cat | sed 's/^/  /'
echo "floor run (the median one):"
grep -l "^floor_ms $floor\$" "$work"/floor.* | head -1 | xargs cat | sed 's/^/  /'
awk -v f="$floor" -v e="$engine" -v fb="$floorBest" -v eb="$engineBest" -v x="$xml" -v p="$peak" 'BEGIN {
  printf "ratio engine/floor: %.2f of the medians, %.2f of the best runs (target <= 2)\n", e / f, eb / fb;
  printf "peak memory: %.0f MiB = %.2f x sheet XML of %.0f MiB (target < 5)\n", p / 1024, p * 1024 / x, x / 1048576 }'
