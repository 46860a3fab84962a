#!/usr/bin/env bash
# Times zentra2qox and morvik2qox on large generated count-prefixed curve
# files with /usr/bin/time -v, to text and to binary QOX output, and compares
# each with the from_chars/to_chars floor (bench/qoxfloor) on the same input.
# Prints wall time, input MB/s, peak RSS and peak RSS per point; a line with
# more than 64 bytes per point is flagged.
#
#   bench/foreign.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-foreign-bench in the repository),
# POINTS (default 5000000 per file), CURVES (default 50), KEEP=1 keeps the
# scratch directory.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-foreign-bench}
points=${POINTS:-5000000}
curves=${CURVES:-50}
scratch=${1:-$(mktemp -d "${TMPDIR:-/tmp}/foreignbench.XXXXXX")}
mkdir -p "$scratch"
if [[ "${KEEP:-0}" != 1 && -z "${1:-}" ]]; then
    trap 'rm -rf "$scratch"' EXIT
fi

echo "== Release build in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPLOTDATA_BENCH=ON -DPLOTDATA_TESTS=OFF >/dev/null
ninja -C "$build" zentra2qox morvik2qox >/dev/null
floor=""
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^qoxfloor:'; then
    ninja -C "$build" qoxfloor >/dev/null
    floor=$build/bench/qoxfloor
fi
gen=$build/gen_foreign
c++ -std=c++20 -O2 -o "$gen" "$root/bench/gen_foreign.cpp"

echo "== generating $points points per file in $scratch" >&2
"$gen" "$scratch" "$points" "$curves"

# timed CMD...: runs CMD under /usr/bin/time -v; prints "wall_seconds peak_kib
# cpu_seconds" (user + system: steadier than wall time on a busy machine)
timed() {
    local log=$scratch/time.log
    if ! /usr/bin/time -v -o "$log" "$@" >"$scratch/stdout.log" 2>"$scratch/stderr.log"; then
        echo "failed: $*" >&2
        cat "$scratch/stderr.log" >&2
        exit 1
    fi
    awk -F': ' '
        /Elapsed \(wall clock\)/ {
            n = split($2, t, ":"); s = 0
            for (i = 1; i <= n; i++) s = s * 60 + t[i]
            wall = s }
        /User time \(seconds\)/ { cpu += $2 }
        /System time \(seconds\)/ { cpu += $2 }
        /Maximum resident set size/ { kib = $2 }
        END { printf "%.3f %d %.3f\n", wall, kib, cpu }' "$log"
}

printf '%-12s %-11s %-7s %8s %8s %8s %9s %8s %7s\n' \
    input program output "wall s" "cpu s" "MB/s" "peak MiB" "B/point" "x floor"
status=0
for input in big.zentra big.morvik; do
    prog=zentra2qox
    [[ $input == *.morvik ]] && prog=morvik2qox
    bytes=$(stat -c %s "$scratch/$input")
    floor_wall=""
    if [[ -n $floor ]]; then
        read -r floor_wall _ floor_cpu < <(timed "$floor" "$scratch/$input" "$scratch/floor.out")
        rm -f "$scratch/floor.out"
    fi
    for output in text binary; do
        flag=()
        [[ $output == binary ]] && flag=(-b)
        read -r wall kib cpu < <(timed "$build/programs/$prog" "${flag[@]}" -o "$scratch/out.qox" \
                                   "$scratch/$input")
        rm -f "$scratch/out.qox"
        line=$(awk -v name="$input" -v prog="$prog" -v out="$output" -v wall="$wall" \
                   -v cpu="$cpu" -v kib="$kib" -v bytes="$bytes" -v points="$points" -v floor="$floor_wall" '
            BEGIN {
                mbs = wall > 0 ? bytes / 1e6 / wall : 0
                bpp = kib * 1024 / points
                ratio = (floor != "" && floor > 0) ? sprintf("%.2f", wall / floor) : "-"
                flag = bpp > 64 ? "  over 64 B/point" : ""
                printf "%-12s %-11s %-7s %8.2f %8.2f %8.0f %9.1f %8.1f %7s%s\n",
                       name, prog, out, wall, cpu, mbs, kib / 1024, bpp, ratio, flag }')
        echo "$line"
        [[ $line == *"over 64"* ]] && status=1
    done
    if [[ -n $floor_wall ]]; then
        printf '%-12s %-11s %-7s %8.2f %8.2f\n' "$input" qoxfloor text "$floor_wall" "$floor_cpu"
    fi
done
exit $status
