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

# measure_cpu PREPARE COMMAND...: "median_cpu_seconds median_wall_seconds peak_kib" of $RUNS runs
# (default 3, odd; processor time is user + system: on a machine shared with other work the wall
# time mostly measures the others; peak resident memory the largest of the runs).
measure_cpu() {
    local prepare=$1; shift
    local cpu=() wall=() peak=0 runs=${RUNS:-3}
    for (( i = 0; i < runs; ++i )); do
        $prepare
        /usr/bin/time -f "%U %S %e %M" -o "$work/time" "$@" >"$work/out" 2>"$work/err" || {
            echo "failed: $*" >&2; cat "$work/err" >&2; exit 1; }
        read -r u s e kib < "$work/time"
        cpu+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')"); wall+=("$e")
        (( kib > peak )) && peak=$kib
    done
    local mid=$(( runs / 2 + 1 ))
    echo "$(printf '%s\n' "${cpu[@]}" | sort -n | sed -n ${mid}p) $(printf '%s\n' "${wall[@]}" | sort -n | sed -n ${mid}p) $peak"
}
