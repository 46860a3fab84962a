#!/usr/bin/env bash
# Contour tracing against contourpy in one run: builds contour_bench in
# Release, times CNslice_contours on the 2000 x 2000 grids with Google
# Benchmark, has it write the same grids, levels and its curve points, and
# times contourpy (serial, line type Separate) on them with
# bench/contour_contourpy.py, which prints the comparison table; then
# times whole qox2qox runs on the same grids and levels, on one thread and
# on THREADS (default 4), against contourpy's tracing
# (bench/contour_whole.py).
#
#   bench/contour.sh [SCRATCH_DIR]
#
# Needs python3 with numpy and contourpy (Debian: python3-contourpy); the
# system python is used, as the package installs there. The scratch
# directory holds about 2.5 GB of curve points while the script runs.
# Environment: BUILD_DIR (default build-bench), KEEP=1 keeps the scratch
# directory, PYTHON (default /usr/bin/python3).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init contourbench "${1:-}"
python=${PYTHON:-/usr/bin/python3}

bench_build contour_bench qox2qox

# tracing alone is compared serially (contourpy's serial generator);
# TRACE_THREADS overrides
echo "== CNslice_contours (Google Benchmark)" >&2
PLOTDATA_THREADS=${TRACE_THREADS:-1} "$build/bench/contour_bench" --benchmark_counters_tabular=true \
    --benchmark_out="$scratch/ours.json" --benchmark_out_format=json 2>/dev/null
echo
echo "== grids, levels and our curve points for contourpy" >&2
"$build/bench/contour_bench" --dump="$scratch"
echo "== tracing against contourpy"
"$python" "$root/bench/contour_contourpy.py" "$scratch" "$scratch/ours.json"
echo "== whole qox2qox runs against contourpy's tracing"
"$python" "$root/bench/contour_whole.py" "$scratch" "$build/programs/qox2qox" 3 "${THREADS:-4}"
