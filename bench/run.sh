#!/usr/bin/env bash
# Times qox2qox on large generated curve files against a from_chars/to_chars
# floor. One command: builds Release, generates the inputs into a scratch
# directory, runs every case under /usr/bin/time -v and prints a table.
#
#   bench/run.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-bench in the repository),
# POINTS2D (default 10000000), POINTS3D (default 5000000), CURVES (1000),
# KEEP=1 keeps the scratch directory, REUSE=1 reuses its inputs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
scratch=${1:-$(mktemp -d "${TMPDIR:-/tmp}/qoxbench.XXXXXX")}
points2d=${POINTS2D:-10000000}
points3d=${POINTS3D:-5000000}
curves=${CURVES:-1000}
mkdir -p "$scratch"
if [[ "${KEEP:-0}" != 1 && -z "${1:-}" ]]; then
    trap 'rm -rf "$scratch"' EXIT
fi

echo "== building Release in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPLOTDATA_BENCH=ON -DPLOTDATA_TESTS=OFF >/dev/null
ninja -C "$build" qox2qox qoxgen qoxfloor writer_bench >/dev/null
qox2qox=$build/programs/qox2qox
qoxgen=$build/bench/qoxgen
qoxfloor=$build/bench/qoxfloor

echo "== generating inputs in $scratch" >&2
gen() {
    # REUSE=1 keeps inputs of an earlier run (same sizes assumed)
    [[ "${REUSE:-0}" == 1 && -s "$scratch/$4" ]] && return
    "$qoxgen" "$1" "$2" "$3" "$scratch/$4"
}
gen text2d "$points2d" "$curves" curve2d.txt.qox
gen bin2d "$points2d" "$curves" curve2d.bin.qox
gen text3d "$points3d" "$curves" curve3d.txt.qox
gen bin3d "$points3d" "$curves" curve3d.bin.qox

# run CMD...: times CMD, prints "wall_seconds peak_kib"
run() {
    local log=$scratch/time.log
    /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$scratch/stderr.log" || {
        echo "failed: $*" >&2; cat "$scratch/stderr.log" >&2; exit 1; }
    awk -F': ' '
        /Elapsed \(wall clock\)/ {
            n = split($2, t, ":"); s = 0
            for (i = 1; i <= n; i++) s = s * 60 + t[i]
            wall = s }
        /Maximum resident set size/ { rss = $2 }
        END { printf "%.3f %d\n", wall, rss }' "$log"
}

printf '%-18s %-10s %9s %10s %10s %9s %9s\n' input output "wall s" "MB/s" "peak MiB" "B/point" "x floor"
for item in "curve2d.txt.qox $points2d" "curve2d.bin.qox $points2d" \
            "curve3d.txt.qox $points3d" "curve3d.bin.qox $points3d"; do
    set -- $item
    input=$1 points=$2
    bytes=$(stat -c %s "$scratch/$input")
    floor_wall=""
    if [[ $input == *.txt.qox ]]; then
        read -r floor_wall floor_rss < <(run "$qoxfloor" "$scratch/$input" "$scratch/floor.out")
    fi
    for mode in text binary; do
        flag=""; [[ $mode == binary ]] && flag="-b"
        read -r wall rss < <(run "$qox2qox" $flag -o "$scratch/out.qox" "$scratch/$input")
        awk -v name="$input" -v mode="$mode" -v wall="$wall" -v rss="$rss" -v bytes="$bytes" \
            -v points="$points" -v floor="$floor_wall" 'BEGIN {
            mbs = wall > 0 ? bytes / 1e6 / wall : 0
            ratio = (floor != "" && floor > 0) ? sprintf("%.2f", wall / floor) : "-"
            printf "%-18s %-10s %9.2f %10.0f %10.1f %9.1f %9s\n", name, mode, wall, mbs,
                   rss / 1024, rss * 1024 / points, ratio }'
    done
    if [[ -n $floor_wall ]]; then
        awk -v name="$input" -v wall="$floor_wall" -v rss="$floor_rss" -v bytes="$bytes" -v points="$points" 'BEGIN {
            printf "%-18s %-10s %9.2f %10.0f %10.1f %9.1f %9s\n", name, "floor", wall,
                   bytes / 1e6 / wall, rss / 1024, rss * 1024 / points, "1.00" }'
    fi
done
echo "(MB/s: input bytes per wall second; B/point: peak RSS per point;" \
     "x floor: wall time over the floor's on the same text input)"

echo
echo "== the writer alone (datasets built in memory, written to /dev/null)"
"$build/bench/writer_bench" --benchmark_counters_tabular=true 2>/dev/null
