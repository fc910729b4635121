#!/usr/bin/env bash
# Times the replace options of velmoexcel-cli against the plain whole-cell run on the command-line
# benchmark's workloads (bench/make_cli_workloads.py); see bench/README.md.
#   1. 100,000 cells with 10,000 pairs: whole cell against --part (target <= 3x)
#   2. 1,000,000 cells with 50 pairs: whole cell against --part (target <= 1.5x)
#   and, on both, --part --ignore-case --ignore-width (folding every cell's text).
# BENCH_BUILD_DIR (default build-bench) and WORK_DIR (default /tmp/velmo-cli-bench) may be set.
# Each figure is the median of 3 runs on fresh copies, as processor time (user + system): on a
# machine shared with other work the wall time mostly measures the others.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3-xlsxwriter time
source "$ROOT/bench/measure.sh"
bench_build /tmp/velmo-cli-bench velmoexcel-cli
cli="$BUILD_DIR/cli/velmoexcel-cli"
[ -f "$work/inputs/many.xlsx" ] || /usr/bin/python3 "$ROOT/bench/make_cli_workloads.py" "$work/inputs"

fresh_big() { cp "$work/inputs/big.xlsx" "$work/big.xlsx"; }
fresh_many() { cp "$work/inputs/many.xlsx" "$work/many.xlsx"; }

read -r mw mww _ < <(measure_cpu fresh_many "$cli" --pairs "$work/inputs/pairs10000.tsv" "$work/many.xlsx")
read -r mp mpw _ < <(measure_cpu fresh_many "$cli" --part --pairs "$work/inputs/pairs10000.tsv" "$work/many.xlsx")
read -r mf mfw _ < <(measure_cpu fresh_many "$cli" --part --ignore-case --ignore-width --pairs "$work/inputs/pairs10000.tsv" "$work/many.xlsx")
read -r bw bww _ < <(measure_cpu fresh_big "$cli" --pairs "$work/inputs/pairs50.tsv" "$work/big.xlsx")
read -r bp bpw _ < <(measure_cpu fresh_big "$cli" --part --pairs "$work/inputs/pairs50.tsv" "$work/big.xlsx")
read -r bf bfw _ < <(measure_cpu fresh_big "$cli" --part --ignore-case --ignore-width --pairs "$work/inputs/pairs50.tsv" "$work/big.xlsx")

awk -v mw="$mw" -v mp="$mp" -v mf="$mf" -v bw="$bw" -v bp="$bp" -v bf="$bf" \
    -v mww="$mww" -v mpw="$mpw" -v mfw="$mfw" -v bww="$bww" -v bpw="$bpw" -v bfw="$bfw" 'BEGIN {
  printf "processor seconds (wall seconds)\n"
  printf "1. 100,000 cells, 10,000 pairs\n"
  printf "   whole cell %.2f (%.2f); --part %.2f (%.2f), ratio %.2f (target <= 3); --part with case and width folding %.2f (%.2f), ratio %.2f\n", mw, mww, mp, mpw, mp/mw, mf, mfw, mf/mw
  printf "2. 1,000,000 cells, 50 pairs\n"
  printf "   whole cell %.2f (%.2f); --part %.2f (%.2f), ratio %.2f (target <= 1.5); --part with case and width folding %.2f (%.2f), ratio %.2f\n", bw, bww, bp, bpw, bp/bw, bf, bfw, bf/bw
}'
