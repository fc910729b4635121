# Shared by the benchmark scripts: measure PREPARE COMMAND... runs COMMAND three times, each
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
