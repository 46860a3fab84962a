#!/usr/bin/env bash
# Times CNtriangulate_polygon alone (Google Benchmark) on 10,000 and 100,000
# uniformly scattered points, and scipy.spatial.Delaunay on the same points
# in the same run, then the peak memory of one 100,000-point triangulation.
# Exits 1 when the triangulation takes more than twice scipy's time.
#
#   bench/triangulate.sh [SCRATCH_DIR]
#
# Needs Debian's python3-scipy (PYTHON, default /usr/bin/python3), for this
# benchmark only. Environment: BUILD_DIR (default build-bench), KEEP=1 keeps
# the scratch directory, SKIP_BUILD=1 uses the build as it is.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init tribench "${1:-}"
python=${PYTHON:-/usr/bin/python3}

[[ "${SKIP_BUILD:-0}" == 1 ]] || bench_build triangulate_bench
tb=$build/bench/triangulate_bench

for n in 10000 100000; do
    "$tb" --write-points "$n" "$scratch/points$n.bin"
done
echo "== CNtriangulate_polygon (Google Benchmark)"
"$tb" --benchmark_out="$scratch/bench.json" --benchmark_out_format=json \
      --benchmark_counters_tabular=true 2>/dev/null
echo
echo "== against scipy.spatial.Delaunay on the same points"
status=0
"$python" "$root/bench/triangulate_scipy.py" "$scratch/bench.json" \
          "$scratch/points10000.bin" "$scratch/points100000.bin" || status=1

echo
echo "== peak memory, 100,000 points (input list alone, then with the triangulation)"
read -r _ kib_in _ < <(bench_time "$tb" --input-only 100000)
read -r wall kib_all _ < <(bench_time "$tb" --once 100000)
awk -v a="$kib_in" -v b="$kib_all" -v w="$wall" 'BEGIN {
    printf "input only %.1f MiB, with triangulation %.1f MiB (%.2f s): %.0f bytes per point\n",
           a / 1024, b / 1024, w, (b - a) * 1024 / 100000 }'
echo "(bytes per point: the copies, nodes and triangles appended plus the working storage)"
exit $status
