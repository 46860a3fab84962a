#!/usr/bin/env bash
# Times the three converters on large generated inputs against a
# from_chars/to_chars floor, with /usr/bin/time -v. One command: builds
# Release, generates the inputs into a scratch directory, prints one table per
# family of inputs, then runs the writer alone under Google Benchmark.
#
#   bench/run.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-bench in the repository),
# POINTS2D (default 10000000), POINTS3D (default 5000000), CURVES (1000),
# KEEP=1 keeps the scratch directory, REUSE=1 reuses its inputs.
# The zentra/morvik, COLUMN/VECTOR, CONTOUR/GRID4D and CONTCURVE tables come
# from bench/foreign.sh, bench/columns.sh, bench/grids.sh and
# bench/contcurve.sh, which also run on their own.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init qoxbench "${1:-}"
points2d=${POINTS2D:-10000000}
points3d=${POINTS3D:-5000000}
curves=${CURVES:-1000}

bench_build qox2qox zentra2qox morvik2qox qoxgen qoxfloor gen_foreign gen_columns gen_grids writer_bench

echo "== generating inputs in $scratch" >&2
gen() {
    # REUSE=1 keeps inputs of an earlier run (same sizes assumed)
    [[ "${REUSE:-0}" == 1 && -s "$scratch/$4" ]] && return
    "$build/bench/qoxgen" "$1" "$2" "$3" "$scratch/$4"
}
gen text2d "$points2d" "$curves" curve2d.txt.qox
gen bin2d "$points2d" "$curves" curve2d.bin.qox
gen text3d "$points3d" "$curves" curve3d.txt.qox
gen bin3d "$points3d" "$curves" curve3d.bin.qox

echo "== CURVE2D and CURVE3D through qox2qox (items: points)"
bench_header
for item in "curve2d.txt.qox $points2d" "curve2d.bin.qox $points2d" \
            "curve3d.txt.qox $points3d" "curve3d.bin.qox $points3d"; do
    set -- $item
    input=$1 points=$2
    bytes=$(stat -c %s "$scratch/$input")
    floor_wall=""
    if [[ $input == *.txt.qox ]]; then
        read -r floor_wall floor_kib _ < <(bench_time "$build/bench/qoxfloor" "$scratch/$input" "$scratch/floor.out")
        rm -f "$scratch/floor.out"
    fi
    bench_qox2qox "$input" "$scratch/$input" "$points" "$bytes" "$floor_wall" 64
    if [[ -n $floor_wall ]]; then
        bench_row "$input" floor "$points" "$bytes" "$floor_wall" "$floor_kib" "$floor_wall"
    fi
done

echo
echo "== zentra and morvik (items: points)"
BUILD_DIR=$build SKIP_BUILD=1 "$root/bench/foreign.sh" || echo "(a run above is over the memory target)"

echo
echo "== COLUMN and VECTOR through qox2qox (items: table cells, vectors)"
BUILD_DIR=$build SKIP_BUILD=1 "$root/bench/columns.sh" || echo "(a run above failed)"

echo
BUILD_DIR=$build SKIP_BUILD=1 "$root/bench/grids.sh" || echo "(a run above failed)"

echo
BUILD_DIR=$build SKIP_BUILD=1 "$root/bench/contcurve.sh" || echo "(a run above failed)"

echo
echo "(MB/s: input bytes per wall second; B/item: peak RSS per item;" \
     "x floor: wall time over the floor's on the same text input)"
echo
echo "== the writer alone (datasets built in memory, written to /dev/null)"
"$build/bench/writer_bench" --benchmark_counters_tabular=true 2>/dev/null
