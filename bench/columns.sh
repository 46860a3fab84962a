#!/usr/bin/env bash
# Times qox2qox on a large COLUMN table and a large VECTOR field, to text and
# to binary output, with /usr/bin/time -v, against the from_chars/to_chars
# floor program when the bench build has it.
#
#   bench/columns.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-columns-bench in the repository),
# ROWS (default 1000000, five columns each), VECTORS (default 1000000),
# KEEP=1 keeps the scratch directory.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-columns-bench}
scratch=${1:-$(mktemp -d "${TMPDIR:-/tmp}/qoxcolumns.XXXXXX")}
rows=${ROWS:-1000000}
vectors=${VECTORS:-1000000}
mkdir -p "$scratch"
if [[ "${KEEP:-0}" != 1 && -z "${1:-}" ]]; then
    trap 'rm -rf "$scratch"' EXIT
fi

echo "== building Release in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPLOTDATA_BENCH=ON -DPLOTDATA_TESTS=OFF >/dev/null
ninja -C "$build" qox2qox >/dev/null
qox2qox=$build/programs/qox2qox
floor=""
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^qoxfloor:'; then
    ninja -C "$build" qoxfloor >/dev/null
    floor=$build/bench/qoxfloor
fi
gen=$build/gen_columns
c++ -std=c++20 -O2 -o "$gen" "$root/bench/gen_columns.cpp"

echo "== generating inputs in $scratch" >&2
"$gen" "$scratch" "$rows" "$vectors"

# measure CMD...: runs CMD under /usr/bin/time -v; prints "wall_s peak_kib"
measure() {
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
        /Maximum resident set size/ { rss = $2 }
        END { printf "%.3f %d\n", wall, rss }' "$log"
}

# row INPUT MODE ITEMS WALL RSS FLOOR_WALL: one line of the table
row() {
    local bytes
    bytes=$(stat -c %s "$scratch/$1")
    awk -v name="$1" -v mode="$2" -v items="$3" -v wall="$4" -v rss="$5" \
        -v floor="$6" -v bytes="$bytes" 'BEGIN {
        mbs = wall > 0 ? bytes / 1e6 / wall : 0
        ratio = (floor != "" && floor > 0) ? sprintf("%.2f", wall / floor) : "-"
        printf "%-16s %-7s %8.2f %8.0f %9.1f %8.1f %7s\n", name, mode, wall, mbs,
               rss / 1024, rss * 1024 / items, ratio }'
}

printf '%-16s %-7s %8s %8s %9s %8s %7s\n' input output "wall s" "MB/s" "peak MiB" "B/item" "x floor"
# items: table cells for the COLUMN file, vectors for the VECTOR files
for item in "columns.qox $((rows * 5))" "vectors.qox $vectors" "vectors_bin.qox $vectors"; do
    set -- $item
    input=$1 items=$2
    floor_wall=""
    if [[ -n $floor && $input != *_bin.qox ]]; then
        read -r floor_wall floor_rss < <(measure "$floor" "$scratch/$input" "$scratch/floor.out")
    fi
    for mode in text binary; do
        flag=()
        [[ $mode == binary ]] && flag=(-b)
        read -r wall rss < <(measure "$qox2qox" "${flag[@]}" -o "$scratch/out.qox" "$scratch/$input")
        row "$input" "$mode" "$items" "$wall" "$rss" "$floor_wall"
    done
    if [[ -n $floor_wall ]]; then
        row "$input" floor "$items" "$floor_wall" "$floor_rss" "$floor_wall"
    fi
done
echo "(MB/s: input bytes per wall second; B/item: peak RSS per table cell or" \
     "vector; x floor: wall time over the floor's on the same text input)"
