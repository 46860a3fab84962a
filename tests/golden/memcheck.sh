#!/usr/bin/env bash
# Runs the golden cases with every converter under valgrind's memcheck.
#
#   memcheck.sh PROGRAM_DIR [CASE_DIR...]
#
# Each program is replaced by a wrapper that runs the real one under
# memcheck with its report in a log of its own, so the streams the case
# compares stay untouched. A case fails as usual when its results differ;
# the run fails when any log shows a memory error or a definite or indirect
# leak. Memory that is still reachable at exit is not a leak here: datasets
# live until the process ends. Without case folders, every case runs.
set -euo pipefail
export LC_ALL=C

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM_DIR [CASE_DIR...]" >&2
    exit 2
fi
if ! command -v valgrind >/dev/null; then
    echo "memcheck: valgrind not found, skipped"
    exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
program_dir=$(cd "$1" && pwd)
shift
if [ $# -eq 0 ]; then
    set -- "$here"/cases/*/
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/memcheck.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
wrappers=$scratch/bin
logs=$scratch/logs
mkdir -p "$wrappers" "$logs"
for prog in "$program_dir"/*; do
    [ -f "$prog" ] && [ -x "$prog" ] || continue
    name=$(basename "$prog")
    cat >"$wrappers/$name" <<WRAP
#!/usr/bin/env bash
# valgrind finds the program on PATH and passes the bare name as its
# argv[0], as a shell would; the programs print that name.
PATH="$program_dir:\$PATH" exec valgrind -q --tool=memcheck --leak-check=full \\
    --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect \\
    --suppressions="$here/../plot/fontconfig.supp" \\
    --log-file="$logs/$name.%p.log" "$name" "\$@"
WRAP
    chmod +x "$wrappers/$name"
done

# Cases that start a program through a path of their own (a link to it,
# found on a search path of their own) would run the wrapper under that
# name, which valgrind cannot pass on as the program's argv[0], or would not
# find valgrind at all; they are left out.
skip=" driver_long_program_name compressed_missing_command "

failed=0
for case_dir in "$@"; do
    [ -f "$case_dir/cmd" ] || continue
    case "$skip" in *" $(basename "$case_dir") "*) continue ;; esac
    if ! bash "$here/run_case.sh" "$case_dir" "$wrappers" >"$scratch/case.out" 2>&1; then
        cat "$scratch/case.out" >&2
        failed=1
    fi
done

# With -q a log holds only what memcheck found.
for log in "$logs"/*.log; do
    [ -e "$log" ] || continue
    if [ -s "$log" ]; then
        echo "memcheck: findings in $(basename "$log"):" >&2
        cat "$log" >&2
        failed=1
    fi
done
if [ "$failed" != 0 ]; then
    echo "memcheck: FAILED" >&2
    exit 1
fi
echo "memcheck: $(ls "$logs" | wc -l) program runs, no memory error, no leak"
