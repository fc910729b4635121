#!/usr/bin/env bash
# Fuzzes the workbook engine (.xlsx, .xls compound files with Excel 97 and 5.0/95 streams, XML
# Spreadsheet 2003; open, read, write, save, read again) with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer, for a bounded time. Not part of CI.
#
#   [JOBS=N] [BUILD_JOBS=N] tests/fuzz/run.sh [SECONDS]      (default 600; runs niced)
#
# JOBS fuzzing processes run side by side (default 1) on one shared corpus; with more than one,
# a finding is kept and the others go on until the time is up. Pin them with taskset, e.g.
#   taskset -c 6-14 env JOBS=8 tests/fuzz/run.sh 3600
# Seeds: the test fixtures and the kept findings. The corpus grows in build-fuzz/corpus; a crash,
# hang, leak or sanitizer report leaves its input in build-fuzz/findings/ and the run's log is
# build-fuzz/fuzz.log. Fix the fault, then keep the input in tests/data/fuzz/ (tst_fuzz_findings
# replays every file there).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_TO_RUN="${1:-600}"
JOBS="${JOBS:-1}"

command -v clang++ >/dev/null || { echo "clang is needed: apt-get install clang libclang-rt-14-dev" >&2; exit 2; }
# FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION: parts whose checksum fails are read all the same.
FLAGS="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
FLAGS+=" -DFUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=None -DVELMO_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
nice -n 10 cmake --build "$BUILD" --target workbook_fuzzer -j"${BUILD_JOBS:-2}"

mkdir -p "$BUILD/corpus" "$BUILD/findings"
SEEDS=()
for d in xlsx xls xmlss fuzz; do
    [ -d "$ROOT/tests/data/$d" ] && SEEDS+=("$ROOT/tests/data/$d")
done
# The .xlsx fixtures again with their parts stored, not deflated: a mutation of a deflated part
# seldom survives inflating, of a stored one it reaches the XML readers.
if command -v python3 >/dev/null; then
    mkdir -p "$BUILD/seeds-stored"
    python3 - "$ROOT/tests/data/xlsx" "$BUILD/seeds-stored" <<'PY'
import pathlib, sys, zipfile
for path in pathlib.Path(sys.argv[1]).glob("*.xlsx"):
    try:
        with zipfile.ZipFile(path) as z:
            parts = [(i.filename, z.read(i)) for i in z.infolist()]
    except (zipfile.BadZipFile, OSError, RuntimeError):
        continue
    if sum(len(data) for _, data in parts) > 256 * 1024:
        continue
    with zipfile.ZipFile(pathlib.Path(sys.argv[2]) / path.name, "w", zipfile.ZIP_STORED) as out:
        for name, data in parts:
            out.writestr(name, data)
PY
    SEEDS+=("$BUILD/seeds-stored")
fi
PARALLEL=()
if [ "$JOBS" -gt 1 ]; then
    # Fork mode: one process hands out the corpus to JOBS children and merges what they find;
    # a child's crash, hang or memory blow-up is kept as an artifact instead of ending the run.
    PARALLEL=(-fork="$JOBS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi
# The run uses a copy, so a rebuild to check a fix meanwhile leaves the children it starts alone.
rm -f "$BUILD/workbook_fuzzer.run"
cp "$BUILD/tests/fuzz/workbook_fuzzer" "$BUILD/workbook_fuzzer.run"
cd "$BUILD"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
nice -n 15 "$BUILD/workbook_fuzzer.run" "${PARALLEL[@]}" -max_total_time="$SECONDS_TO_RUN" \
    -timeout=20 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 \
    -artifact_prefix="$BUILD/findings/" "$BUILD/corpus" "${SEEDS[@]}" 2>&1 | tee "$BUILD/fuzz.log"
