#!/usr/bin/env bash
# Times whole qox2qox runs on a CONTCURVE block of one polygon of uniformly
# scattered points: read, triangulated, contoured at the default levels and
# written back. Items are polygon points, held to 300 bytes per point; a
# second row gives the same run net of the floor, the peak of a run on a
# block of one triangle (the program's own memory).
#
#   bench/contcurve.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-bench in the repository), POLYGON
# (the point counts, default "10000 100000"), KEEP=1 keeps the scratch
# directory, SKIP_BUILD=1 uses the build as it is.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init qoxcontcurve "${1:-}"
sizes=${POLYGON:-10000 100000}

[[ "${SKIP_BUILD:-0}" == 1 ]] || bench_build qox2qox gen_grids
qox2qox=$build/programs/qox2qox
gen=$build/bench/gen_grids

printf '$ DATA=CONTCURVE\n0 0 0\n1 0 1\n0 1 2\n' >"$scratch/floor.qox"
read -r _ floor_kib _ < <(bench_time "$qox2qox" -o "$scratch/out.qox" "$scratch/floor.qox")
rm -f "$scratch/out.qox" "$scratch/floor.qox"

echo "== CONTCURVE, one polygon of scattered points, through qox2qox to text (items: points)"
echo "   (floor: ${floor_kib} KiB peak for a block of one triangle)"
bench_header
for n in $sizes; do
    for form in text bin; do
        input=$scratch/polygon$n.$form.qox
        "$gen" contcurve "$form" "$n" "$input"
        bytes=$(stat -c %s "$input")
        read -r wall kib _ < <(bench_time "$qox2qox" -o "$scratch/out.qox" "$input")
        triangles=$(sed -n 's/.*CONTCURV : Read \([0-9]*\) triangles/\1/p' "$scratch/stdout.log")
        rm -f "$scratch/out.qox" "$input"
        bench_row "polygon $n $form" "$triangles triangles" "$n" "$bytes" "$wall" "$kib" "" 300
        bench_row "" "net of floor" "$n" "$bytes" "$wall" "$((kib - floor_kib))" "" 300
    done
done
