#!/usr/bin/env bash
# Times qox2qox on a large COLUMN table and a large VECTOR field (text and
# binary input), to text and to binary output, against the from_chars/to_chars
# floor on the text inputs.
#
#   bench/columns.sh [SCRATCH_DIR]
#
# Environment: BUILD_DIR (default build-bench in the repository),
# ROWS (default 1000000, five columns each), VECTORS (default 1000000),
# KEEP=1 keeps the scratch directory, SKIP_BUILD=1 uses the build as it is.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init qoxcolumns "${1:-}"
rows=${ROWS:-1000000}
vectors=${VECTORS:-1000000}

[[ "${SKIP_BUILD:-0}" == 1 ]] || bench_build qox2qox qoxfloor gen_columns

echo "== generating inputs in $scratch" >&2
"$build/bench/gen_columns" "$scratch" "$rows" "$vectors" >/dev/null

bench_header
# items: table cells for the COLUMN file, vectors for the VECTOR files
for item in "columns.qox $((rows * 5))" "vectors.qox $vectors" "vectors_bin.qox $vectors"; do
    set -- $item
    input=$1 items=$2
    bytes=$(stat -c %s "$scratch/$input")
    floor_wall=""
    if [[ $input != *_bin.qox ]]; then
        read -r floor_wall floor_kib _ < <(bench_time "$build/bench/qoxfloor" "$scratch/$input" "$scratch/floor.out")
        rm -f "$scratch/floor.out"
    fi
    bench_qox2qox "$input" "$scratch/$input" "$items" "$bytes" "$floor_wall"
    if [[ -n $floor_wall ]]; then
        bench_row "$input" floor "$items" "$bytes" "$floor_wall" "$floor_kib" "$floor_wall"
    fi
done
