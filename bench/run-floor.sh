#!/usr/bin/env bash
# The command-line tool against the single-core floor, in one run, on the three workloads:
#   small  200 workbooks of 2,000 cells, 20 pairs
#   big    one 1,000,000-cell workbook as Excel writes it (shared strings), 50 pairs
#   pairs  100,000 cells with 10,000 pairs
# The floor (bench_engine floor-dir, under taskset -c 0) reads each workbook, inflates every
# entry and deflates the parts the tool changes, with no parsing at all; once with zlib
# (level 6, one piece: what a single-core tool does) and once with the engine's own codec
# (libdeflate on one core, the stricter figure). Both are timed as whole processes, as a user
# waits for them: the floor's process from its start to its exit, less the preparation it
# times itself (reading the tool's result to learn what to deflate); the tool on two cores
# (taskset -c 0,1) and on one (taskset -c 0). Every measurement is repeated RUNS times (default 5), interleaved, and the
# medians are compared. Copies of the workbooks are dated an hour back: a workbook written
# within the last seconds is hashed before it is replaced, which no user's workbook is.
#   BENCH_BUILD_DIR  build folder (default build-bench)
#   WORK_DIR         workloads and scratch (default /tmp/velmo-floor-bench)
#   BASE_COMMIT      also time the tool built from this commit (in WORK_DIR/base-build)
#   RUNS             repetitions (odd; default 5)
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
ensure_packages "${BUILD_PACKAGES[@]}" python3-xlsxwriter time
source "$ROOT/bench/measure.sh"
bench_build /tmp/velmo-floor-bench velmoexcel-cli bench_engine
cli="$BUILD_DIR/cli/velmoexcel-cli"
engine="$BUILD_DIR/bench/bench_engine"
runs=${RUNS:-5}

base=""
if [ -n "${BASE_COMMIT:-}" ]; then
    rev=$(git -C "$ROOT" rev-parse --short "$BASE_COMMIT")
    if [ ! -x "$work/base-build/cli/velmoexcel-cli" ] || [ "$(cat "$work/base-build/rev" 2>/dev/null)" != "$rev" ]; then
        rm -rf "$work/base-src" "$work/base-build"
        mkdir -p "$work/base-src"
        git -C "$ROOT" archive "$rev" | tar -x -C "$work/base-src"
        cmake -S "$work/base-src" -B "$work/base-build" -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$work/base-build" --target velmoexcel-cli -j"$(nproc)" >/dev/null
        echo "$rev" > "$work/base-build/rev"
    fi
    base="$work/base-build/cli/velmoexcel-cli"
fi

inputs="$work/inputs"
[ -f "$inputs/many.xlsx" ] || /usr/bin/python3 "$ROOT/bench/make_cli_workloads.py" "$inputs"
if [ ! -f "$inputs/excel.xlsx" ]; then
    "$engine" generate "$inputs/excel.xlsx" 50000 20 250 >/dev/null
    for i in $(seq 0 49); do printf 'item %d of the pool\treplacement %d\n' "$i" "$i"; done > "$inputs/pairs50-excel.tsv"
fi

workloads=(small big pairs)
declare -A pairs=([small]=pairs20.tsv [big]=pairs50-excel.tsv [pairs]=pairs10000.tsv)
declare -A title=([small]="200 workbooks x 2,000 cells, 20 pairs" [big]="1,000,000 cells (Excel's layout), 50 pairs"
                  [pairs]="100,000 cells, 10,000 pairs")
for w in "${workloads[@]}"; do
    rm -rf "$work/$w"
    mkdir -p "$work/$w/in" "$work/$w/ref" "$work/$w/out" "$work/$w/run"
    case $w in
        small) cp "$inputs"/small/*.xlsx "$work/$w/in/" ;;
        big) cp "$inputs/excel.xlsx" "$work/$w/in/" ;;
        pairs) cp "$inputs/many.xlsx" "$work/$w/in/" ;;
    esac
    touch -d '1 hour ago' "$work/$w/in"/*.xlsx
    # The tool's result once, for the parts the floor must deflate.
    cp -p "$work/$w/in"/*.xlsx "$work/$w/ref/"
    "$cli" --pairs "$inputs/${pairs[$w]}" "$work/$w/ref"/*.xlsx >/dev/null
done

# run_cli TOOL CORES WORKLOAD: prints "seconds peak_kib" of one run on fresh copies.
run_cli() {
    local tool=$1 cores=$2 w=$3
    rm -f "$work/$w/run"/*
    cp -p "$work/$w/in"/*.xlsx "$work/$w/run/"
    sync # the writeback of earlier runs is not this one's
    local t0=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time" taskset -c "$cores" "$tool" --pairs "$inputs/${pairs[$w]}" "$work/$w/run"/*.xlsx \
        >"$work/out" 2>"$work/err" || { echo "failed: $tool on $w" >&2; cat "$work/err" >&2; exit 1; }
    local t1=$EPOCHREALTIME
    echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }') $(cat "$work/time")"
}
# run_floor CODEC WORKLOAD: prints "seconds peak_kib sheet_xml_bytes deflated_bytes section_seconds":
# the whole process less its preparation, and the timed section alone.
run_floor() {
    rm -f "$work/$2/out"/*
    sync
    local t0=$EPOCHREALTIME
    taskset -c 0 "$engine" floor-dir "$1" "$work/$2/in" "$work/$2/ref" "$work/$2/out" > "$work/floor" ||
        { echo "failed: floor $1 on $2" >&2; exit 1; }
    local t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" '/^floor_ms/ { t = $2 / 1000 } /^prep_ms/ { q = $2 / 1000 } /^peak_kib/ { p = $2 }
         /^sheet_xml_bytes/ { x = $2 } /^deflated_bytes/ { d = $2 }
         END { printf "%.4f %d %d %d %.4f\n", b - a - q, p, x, d, t }' "$work/floor"
}

results="$work/results"
: > "$results"
for (( i = 0; i < runs; ++i )); do
    for w in "${workloads[@]}"; do
        echo "$w zlib $(run_floor zlib "$w")" >> "$results"
        echo "$w libdeflate $(run_floor engine "$w")" >> "$results"
        echo "$w cli2 $(run_cli "$cli" 0,1 "$w")" >> "$results"
        echo "$w cli1 $(run_cli "$cli" 0 "$w")" >> "$results"
        if [ -n "$base" ]; then
            echo "$w base2 $(run_cli "$base" 0,1 "$w")" >> "$results"
            echo "$w base1 $(run_cli "$base" 0 "$w")" >> "$results"
        fi
    done
done

# One more run on two cores, whose workbooks must hold exactly the parts of the reference run
# (Python's zipfile, CRCs checked); and how big the tool's deflated parts are, cut for two
# cores, against one piece of the same codec.
for w in "${workloads[@]}"; do run_cli "$cli" 0,1 "$w" >/dev/null; done
/usr/bin/python3 - "$work" "${workloads[@]}" <<'EOF' > "$work/check"
import os, sys, zipfile
work = sys.argv[1]
for w in sys.argv[2:]:
    same, packed = True, 0
    for name in sorted(os.listdir(os.path.join(work, w, "ref"))):
        a = zipfile.ZipFile(os.path.join(work, w, "run", name))
        b = zipfile.ZipFile(os.path.join(work, w, "ref", name))
        i = zipfile.ZipFile(os.path.join(work, w, "in", name))
        old = {e.filename: i.read(e.filename) for e in i.infolist()}
        same &= a.testzip() is None and [e.filename for e in a.infolist()] == [e.filename for e in b.infolist()]
        for e in a.infolist():
            data = a.read(e.filename)
            same &= data == b.read(e.filename)
            if old.get(e.filename) != data:
                packed += e.compress_size
    print(w, "same" if same else "DIFFERENT", packed)
EOF

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
col() { awk -v w="$1" -v k="$2" -v c="$3" '$1 == w && $2 == k { print $c }' "$results"; }
echo "velmoexcel-cli against the single-core floor: medians of $runs interleaved runs ($(nproc --all) cores here;"
echo "floors on core 0, the tool on cores 0,1 and on core 0 alone)"
for w in "${workloads[@]}"; do
    zlib=$(col "$w" zlib 3 | median); lib=$(col "$w" libdeflate 3 | median)
    zsec=$(col "$w" zlib 7 | median); lsec=$(col "$w" libdeflate 7 | median)
    two=$(col "$w" cli2 3 | median); one=$(col "$w" cli1 3 | median)
    peak=$(col "$w" cli2 4 | sort -n | tail -1); xml=$(col "$w" zlib 5 | head -1)
    zbytes=$(col "$w" zlib 6 | head -1); lbytes=$(col "$w" libdeflate 6 | head -1)
    read -r _ same cbytes < <(grep "^$w " "$work/check")
    b2=""; b1=""
    if [ -n "$base" ]; then b2=$(col "$w" base2 3 | median); b1=$(col "$w" base1 3 | median); fi
    awk -v t="${title[$w]}" -v z="$zlib" -v l="$lib" -v zs="$zsec" -v ls="$lsec" -v two="$two" -v one="$one" -v p="$peak" -v x="$xml" \
        -v zb="$zbytes" -v lb="$lbytes" -v cb="$cbytes" -v same="$same" -v b2="$b2" -v b1="$b1" -v rev="${rev:-}" 'BEGIN {
      printf "%s\n", t
      printf "  floor, whole process: zlib %.3f s, libdeflate %.3f s (timed section alone %.3f and %.3f s)\n", z, l, zs, ls
      printf "  cli, 2 cores: %.3f s = %.2f of the zlib floor, %.2f of the libdeflate floor\n", two, two / z, two / l
      printf "  cli, 1 core:  %.3f s = %.2f of the zlib floor, %.2f of the libdeflate floor\n", one, one / z, one / l
      if (b2 != "")
        printf "  cli of %s: 2 cores %.3f s, 1 core %.3f s (now %.2f and %.2f of that)\n", rev, b2, b1, two / b2, one / b1
      printf "  peak memory %.1f MiB = %.2f x the sheet XML (%.1f MB)\n", p / 1024, p * 1024 / x, x / 1e6
      printf "  changed parts deflated: cli %d bytes, one piece %d (%+.2f %%), zlib %d; contents %s as the reference run\n",
             cb, lb, (cb - lb) * 100 / lb, zb, same
    }'
done
