#!/usr/bin/env bash
# Times qoxplot against qox2qox on the same files: a filled GRID x GRID
# CONTOUR grid to PNG (the best of three runs each, held to 3 times the
# converter's wall time), and the sizes of the SVG and PDF pictures of
# inputs far denser than their pictures: a noisy NOISY x NOISY grid at 50 levels, a polygon of POLYGON
# scattered points (about twice as many triangles) and a curve of CURVE
# points (each picture held to 20 MB).
#
#   bench/plot.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-bench), GRID (default 2000), NOISY
# (default 1000), POLYGON (default 500000), CURVE (default 50000000),
# KEEP=1 keeps the scratch directory, SKIP_BUILD=1 uses the build as it is.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init qoxplot "${1:-}"
grid=${GRID:-2000}
noisy=${NOISY:-1000}
polygon=${POLYGON:-500000}
curve=${CURVE:-50000000}

[[ "${SKIP_BUILD:-0}" == 1 ]] || bench_build qox2qox qoxplot gen_grids qoxgen
qox2qox=$build/programs/qox2qox
qoxplot=$build/programs/qoxplot
gen=$build/bench/gen_grids
failed=0

# The generated block with filled contours switched on.
filled() {
    sed -i '2a % contfill=on' "$1"
}

echo "== filled CONTOUR ${grid} x ${grid}: qoxplot to PNG against qox2qox (items: grid points)"
bench_header
input=$scratch/smooth.qox
"$gen" contour smooth text "$grid" 0 0 "$input"
filled "$input"
bytes=$(stat -c %s "$input")
points=$((grid * grid))
# the best of three runs each, so a busy machine does not decide
best() {
    local best_wall="" best_kib="" w k
    for _ in 1 2 3; do
        read -r w k _ < <(bench_time "$@")
        if [ -z "$best_wall" ] || awk -v a="$w" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
            best_wall=$w
            best_kib=$k
        fi
    done
    echo "$best_wall $best_kib"
}
read -r conv kib < <(best "$qox2qox" -o "$scratch/out.qox" "$input")
bench_row smooth "qox2qox text" "$points" "$bytes" "$conv" "$kib"
rm -f "$scratch/out.qox"
read -r wall kib < <(best "$qoxplot" -o "$scratch/out.png" "$input")
bench_row smooth "qoxplot png" "$points" "$bytes" "$wall" "$kib" "$conv"
if awk -v a="$wall" -v b="$conv" 'BEGIN { exit !(a > 3 * b) }'; then
    echo "   qoxplot took more than 3 times the converter's time" >&2
    failed=1
fi
rm -f "$scratch"/out.* "$input"

echo "== picture sizes (limit 20 MB)"
printf '%-34s %-8s %8s %9s %10s\n' input format "wall s" "peak MiB" "MB"
size_row() {
    local name=$1 input=$2 format
    for format in svg pdf; do
        read -r wall kib _ < <(bench_time "$qoxplot" -o "$scratch/out.$format" "$input")
        local size
        size=$(stat -c %s "$scratch/out.$format")
        awk -v n="$name" -v f="$format" -v w="$wall" -v k="$kib" -v s="$size" \
            'BEGIN { printf "%-34s %-8s %8.2f %9.1f %10.2f\n", n, f, w, k / 1024, s / 1e6 }'
        if [ "$size" -gt 20000000 ]; then
            echo "   $name as $format is over 20 MB" >&2
            failed=1
        fi
        rm -f "$scratch/out.$format"
    done
}
input=$scratch/noisy.qox
"$gen" contour noisy text "$noisy" 0 50 "$input"
filled "$input"
size_row "noisy ${noisy}x${noisy}, 50 levels" "$input"
rm -f "$input"
input=$scratch/polygon.qox
"$gen" contcurve bin "$polygon" "$input"
size_row "polygon of ${polygon} points" "$input"
rm -f "$input"
input=$scratch/curve.qox
"$build/bench/qoxgen" bin2d "$curve" 1 "$input"
size_row "curve of ${curve} points" "$input"
rm -f "$input"
exit "$failed"
