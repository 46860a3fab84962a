#!/usr/bin/env bash
# Times whole qox2qox runs on large grids: CONTOUR blocks (read, meshed and
# traced, then written back) and a GRID4D block, from text and binary input.
#
#   bench/grids.sh [SCRATCH_DIR]
#
# CONTOUR: a smooth and a noisy GRID x GRID grid, each at the default levels
# and at 20 explicit levels, in the cell layouts (interp) 0 and 1; items are
# grid points, and the smooth grid is held to 250 bytes per point.
# GRID4D: one CUBE x CUBE x CUBE block to text and to binary output; items
# are values, held to 64 bytes per value.
#
# Environment: BUILD_DIR (default build-bench in the repository), GRID
# (default 2000), CUBE (default 200), KEEP=1 keeps the scratch directory,
# SKIP_BUILD=1 uses the build as it is.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init qoxgrids "${1:-}"
grid=${GRID:-2000}
cube=${CUBE:-200}

[[ "${SKIP_BUILD:-0}" == 1 ]] || bench_build qox2qox gen_grids
qox2qox=$build/programs/qox2qox
gen=$build/bench/gen_grids

echo "== CONTOUR ${grid} x ${grid} through qox2qox to text (items: grid points)"
bench_header
points=$((grid * grid))
for kind in smooth noisy; do
    limit=""
    [[ $kind == smooth ]] && limit=250
    for form in text bin; do
        for levels in 0 20; do
            for interp in 0 1; do
                input=$scratch/$kind.$form.qox
                "$gen" contour "$kind" "$form" "$grid" "$interp" "$levels" "$input"
                bytes=$(stat -c %s "$input")
                name="$kind $form"
                mode="interp $interp, $([[ $levels == 0 ]] && echo default || echo "$levels lv")"
                read -r wall kib _ < <(bench_time "$qox2qox" -o "$scratch/out.qox" "$input")
                rm -f "$scratch/out.qox" "$input"
                bench_row "$name" "$mode" "$points" "$bytes" "$wall" "$kib" "" $limit
            done
        done
    done
done

echo
echo "== GRID4D ${cube} x ${cube} x ${cube} through qox2qox (items: values)"
bench_header
values=$((cube * cube * cube))
for form in text bin; do
    input=$scratch/volume.$form.qox
    "$gen" grid4d "$form" "$cube" "$input"
    bytes=$(stat -c %s "$input")
    bench_qox2qox "grid4d $form" "$input" "$values" "$bytes" "" 64
    rm -f "$input"
done
