# Shared by the benchmark scripts (after scripts/common.sh).

# bench_build DEFAULT_WORK_DIR TARGET...: sets $BUILD_DIR ($BENCH_BUILD_DIR, default build-bench)
# and $work ($WORK_DIR, default DEFAULT_WORK_DIR), and builds the targets in Release.
bench_build() {
    BUILD_DIR="${BENCH_BUILD_DIR:-$ROOT/build-bench}"
    work="${WORK_DIR:-$1}"; shift
    mkdir -p "$work"
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD_DIR" --target "$@" -j"$(nproc)" >/dev/null
}

# measure PREPARE COMMAND... runs COMMAND three times, each
# after PREPARE, and prints "median_seconds peak_kib" (wall time and peak resident memory from
# /usr/bin/time; the median run, the largest peak). Needs $work for its scratch files.
measure() {
    local prepare=$1; shift
    local times=() peak=0
    for i in 1 2 3; do
        $prepare
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || {
            echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
        read -r s kib < "$work/time"
        times+=("$s"); (( kib > peak )) && peak=$kib
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 2p | tr '\n' ' '
    echo "$peak"
}
