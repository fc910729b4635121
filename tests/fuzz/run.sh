#!/usr/bin/env bash
# Fuzzes the workbook engine (.xlsx, .xls compound files with Excel 97 and 5.0/95 streams, XML
# Spreadsheet 2003; open, read, write, save, read again) with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer, for a bounded time. Not part of CI.
#
#   tests/fuzz/run.sh [SECONDS]      (default 600; runs niced)
#
# Seeds: the test fixtures and the kept findings. The corpus grows in build-fuzz/corpus; a crash,
# hang, leak or sanitizer report leaves its input in build-fuzz/findings/. Fix the fault, then
# keep the input in tests/data/fuzz/ (tst_fuzz_findings replays every file there).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_TO_RUN="${1:-600}"

command -v clang++ >/dev/null || { echo "clang is needed: apt-get install clang" >&2; exit 2; }
FLAGS="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=None -DVELMO_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
nice -n 10 cmake --build "$BUILD" --target workbook_fuzzer -j2

mkdir -p "$BUILD/corpus" "$BUILD/findings"
cd "$BUILD"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
nice -n 15 "$BUILD/tests/fuzz/workbook_fuzzer" -max_total_time="$SECONDS_TO_RUN" -timeout=20 -rss_limit_mb=2048 \
    -max_len=262144 -print_final_stats=1 -artifact_prefix="$BUILD/findings/" \
    "$BUILD/corpus" "$ROOT/tests/data/xlsx" "$ROOT/tests/data/xls" "$ROOT/tests/data/xmlss" "$ROOT/tests/data/fuzz"
