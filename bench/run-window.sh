#!/usr/bin/env bash
# Times whole runs through the window (offscreen) against the command-line tool on the same
# workbooks; see bench/README.md.
#   1. the 200 small workbooks of run-cli.sh (2,000 cells each, 20 pairs)
#   2. 1,000 copies of them: one thread per workbook, as the window starts them
# BENCH_BUILD_DIR (default build-bench) and WORK_DIR (default /tmp/velmo-cli-bench) may be set.
# Each figure is the median of 3 runs on fresh copies; peak memory is the largest of them.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3-xlsxwriter time
source "$ROOT/bench/measure.sh"
bench_build /tmp/velmo-cli-bench velmoexcel-cli bench_window
cli="$BUILD_DIR/cli/velmoexcel-cli"
window="$BUILD_DIR/bench/bench_window"
[ -f "$work/inputs/many.xlsx" ] || /usr/bin/python3 "$ROOT/bench/make_cli_workloads.py" "$work/inputs"
if [ ! -d "$work/inputs/thousand" ]; then
    mkdir -p "$work/inputs/thousand"
    for copy in 0 1 2 3 4; do
        for f in "$work"/inputs/small/*.xlsx; do cp "$f" "$work/inputs/thousand/$copy-$(basename "$f")"; done
    done
fi

fresh_small() { rm -rf "$work/run"; cp -r "$work/inputs/small" "$work/run"; }
fresh_thousand() { rm -rf "$work/run"; cp -r "$work/inputs/thousand" "$work/run"; }

read -r c200 c200_kib < <(measure fresh_small bash -c "\"$cli\" --pairs \"$work/inputs/pairs20.tsv\" \"$work\"/run/*.xlsx")
read -r w200 w200_kib < <(measure fresh_small "$window" "$work/run" "$work/inputs/pairs20.tsv")
threads200=$(sed -n 's/.*at most \([0-9]*\) threads/\1/p' "$work/out")
read -r c1000 c1000_kib < <(measure fresh_thousand bash -c "\"$cli\" --pairs \"$work/inputs/pairs20.tsv\" \"$work\"/run/*.xlsx")
read -r w1000 w1000_kib < <(measure fresh_thousand "$window" "$work/run" "$work/inputs/pairs20.tsv")
threads1000=$(sed -n 's/.*at most \([0-9]*\) threads/\1/p' "$work/out")

awk -v c200="$c200" -v c200k="$c200_kib" -v w200="$w200" -v w200k="$w200_kib" -v t200="$threads200" \
    -v c1000="$c1000" -v c1000k="$c1000_kib" -v w1000="$w1000" -v w1000k="$w1000_kib" -v t1000="$threads1000" 'BEGIN {
  printf "200 workbooks x 2,000 cells, 20 pairs:   cli %.2f s (peak %.0f MiB); window %.2f s (peak %.0f MiB, at most %d threads)\n", c200, c200k/1024, w200, w200k/1024, t200
  printf "1,000 workbooks x 2,000 cells, 20 pairs: cli %.2f s (peak %.0f MiB); window %.2f s (peak %.0f MiB, at most %d threads)\n", c1000, c1000k/1024, w1000, w1000k/1024, t1000
}'
