# Shared pieces of the benchmark scripts (sourced, not run).
#
#   bench_init NAME [SCRATCH_DIR]  sets root, build (BUILD_DIR or
#                                  build-bench) and scratch (removed on exit
#                                  unless given or KEEP=1)
#   bench_build TARGET...          Release build of the targets in $build
#   bench_time CMD...              runs CMD under /usr/bin/time -v and prints
#                                  "wall_seconds peak_kib cpu_seconds"
#   bench_row NAME MODE ITEMS BYTES WALL KIB FLOOR_WALL [LIMIT]
#                                  one table line: wall, MB/s of the input,
#                                  peak MiB, peak bytes per item, x floor;
#                                  flagged when over LIMIT bytes per item
#   bench_qox2qox NAME INPUT ITEMS BYTES FLOOR_WALL [LIMIT]
#                                  qox2qox on INPUT to text and to binary
#                                  output, one table line each

bench_init() {
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build=${BUILD_DIR:-$root/build-bench}
    scratch=${2:-$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")}
    mkdir -p "$scratch"
    if [[ "${KEEP:-0}" != 1 && -z "${2:-}" ]]; then
        trap 'rm -rf "$scratch"' EXIT
    fi
}

bench_build() {
    echo "== building Release in $build" >&2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DPLOTDATA_BENCH=ON -DPLOTDATA_TESTS=OFF >/dev/null
    ninja -C "$build" "$@" >/dev/null
}

bench_time() {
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

bench_header() {
    printf '%-18s %-18s %8s %8s %9s %8s %7s\n' input output "wall s" "MB/s" "peak MiB" "B/item" "x floor"
}

bench_row() {
    awk -v name="$1" -v mode="$2" -v items="$3" -v bytes="$4" -v wall="$5" -v kib="$6" \
        -v floor="${7:-}" -v limit="${8:-}" 'BEGIN {
        mbs = wall > 0 ? bytes / 1e6 / wall : 0
        ratio = (floor != "" && floor > 0) ? sprintf("%.2f", wall / floor) : "-"
        bpi = kib * 1024 / items
        printf "%-18s %-18s %8.2f %8.0f %9.1f %8.1f %7s%s\n", name, mode, wall, mbs,
               kib / 1024, bpi, ratio, (limit != "" && bpi > limit ? "  over " limit " B/item" : "") }'
}

bench_qox2qox() {
    local name=$1 input=$2 items=$3 bytes=$4 floor=$5 limit=${6:-}
    local mode wall kib flag
    for mode in text binary; do
        flag=()
        [[ $mode == binary ]] && flag=(-b)
        read -r wall kib _ < <(bench_time "$build/programs/qox2qox" "${flag[@]}" \
                                 -o "$scratch/out.qox" "$input")
        rm -f "$scratch/out.qox"
        bench_row "$name" "qox2qox $mode" "$items" "$bytes" "$wall" "$kib" "$floor" $limit
    done
}
