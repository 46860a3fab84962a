#!/usr/bin/env bash
# Times zentra2qox and morvik2qox on large generated count-prefixed curve
# files, to text and to binary QOX output, against the from_chars/to_chars
# floor (bench/qoxfloor) on the same input. Exits 1 when a run needs more
# than 64 bytes of peak memory per point.
#
#   bench/foreign.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-bench in the repository),
# POINTS (default 5000000 per file), CURVES (default 50), KEEP=1 keeps the
# scratch directory, SKIP_BUILD=1 uses the build as it is.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init foreignbench "${1:-}"
points=${POINTS:-5000000}
curves=${CURVES:-50}

[[ "${SKIP_BUILD:-0}" == 1 ]] || bench_build zentra2qox morvik2qox qoxfloor gen_foreign

echo "== generating $points points per file in $scratch" >&2
"$build/bench/gen_foreign" "$scratch" "$points" "$curves" >/dev/null

bench_header
status=0
for input in big.zentra big.morvik; do
    prog=zentra2qox
    [[ $input == *.morvik ]] && prog=morvik2qox
    bytes=$(stat -c %s "$scratch/$input")
    read -r floor_wall floor_kib _ < <(bench_time "$build/bench/qoxfloor" "$scratch/$input" "$scratch/floor.out")
    rm -f "$scratch/floor.out"
    for output in text binary; do
        flag=()
        [[ $output == binary ]] && flag=(-b)
        read -r wall kib _ < <(bench_time "$build/programs/$prog" "${flag[@]}" -o "$scratch/out.qox" \
                                 "$scratch/$input")
        rm -f "$scratch/out.qox"
        line=$(bench_row "$input" "$prog $output" "$points" "$bytes" "$wall" "$kib" "$floor_wall" 64)
        echo "$line"
        [[ $line == *"over 64"* ]] && status=1
    done
    bench_row "$input" floor "$points" "$bytes" "$floor_wall" "$floor_kib" "$floor_wall"
done
exit $status
