#!/usr/bin/env bash
# Runs one golden case and compares what it did with what it should do.
#
#   run_case.sh CASE_DIR PROGRAM_DIR
#
# CASE_DIR holds
#   cmd               one bash command line, run in a scratch copy of input/
#                     with PROGRAM_DIR first on PATH and no standard input
#   input/            the files the command starts with (may be absent)
#   expected/stdout   standard output, byte for byte
#   expected/stderr   standard error, byte for byte
#   expected/status   exit status as a decimal number (255 for -1)
#   expected/files/   every file the run creates or changes, by relative path
#                     (absent: none); any other new or changed file fails
#
# In output files the lines starting "#    System   : ", "#    Machine  : "
# and "#    Run Date : " are masked before the comparison; nothing else is.
# With GOLDEN_UPDATE=1 the actual results are written into expected/
# instead (read them before committing them).
set -euo pipefail
export LC_ALL=C

if [ $# -ne 2 ]; then
    echo "usage: $0 CASE_DIR PROGRAM_DIR" >&2
    exit 2
fi
case_dir=$(cd "$1" && pwd)
program_dir=$(cd "$2" && pwd)
name=$(basename "$case_dir")
export PATH="$program_dir:$PATH"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/golden.$name.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
work=$scratch/work
actual=$scratch/actual
mkdir -p "$work" "$actual/files"
if [ -d "$case_dir/input" ]; then
    cp -a "$case_dir/input/." "$work/"
fi

set +e
(cd "$work" && exec bash "$case_dir/cmd") </dev/null >"$actual/stdout" 2>"$actual/stderr"
status=$?
set -e
echo "$status" >"$actual/status"

# the files the run created or changed
(cd "$work" && find . -type f -print | sed 's|^\./||' | sort) >"$scratch/after"
while IFS= read -r f; do
    if [ -f "$case_dir/input/$f" ] && cmp -s "$case_dir/input/$f" "$work/$f"; then
        continue
    fi
    mkdir -p "$actual/files/$(dirname -- "$f")"
    cp -a -- "$work/$f" "$actual/files/$f"
done <"$scratch/after"

if [ "${GOLDEN_UPDATE:-0}" = 1 ]; then
    rm -rf "$case_dir/expected"
    mkdir -p "$case_dir/expected"
    cp "$actual/stdout" "$actual/stderr" "$actual/status" "$case_dir/expected/"
    if [ -n "$(ls -A "$actual/files")" ]; then
        cp -a "$actual/files" "$case_dir/expected/files"
    fi
    echo "golden.$name: expected results written"
    exit 0
fi

mask() {
    sed -e 's/^#    System   : .*/#    System   : <masked>/' \
        -e 's/^#    Machine  : .*/#    Machine  : <masked>/' \
        -e 's/^#    Run Date : .*/#    Run Date : <masked>/' "$1"
}

failed=0
report() {
    echo "golden.$name: $1" >&2
    failed=1
}
show_diff() {
    diff -u -a --label "expected/$1" --label "actual/$1" "$2" "$3" | head -n 200 >&2 || true
}

for stream in stdout stderr status; do
    if [ ! -f "$case_dir/expected/$stream" ]; then
        report "expected/$stream is missing"
    elif ! cmp -s "$case_dir/expected/$stream" "$actual/$stream"; then
        report "$stream differs"
        show_diff "$stream" "$case_dir/expected/$stream" "$actual/$stream"
    fi
done

expected_files=$case_dir/expected/files
(cd "$actual/files" && find . -type f -print | sed 's|^\./||' | sort) >"$scratch/made"
if [ -d "$expected_files" ]; then
    (cd "$expected_files" && find . -type f -print | sed 's|^\./||' | sort) >"$scratch/wanted"
else
    : >"$scratch/wanted"
fi
while IFS= read -r f; do
    report "unexpected file: $f"
done < <(comm -13 "$scratch/wanted" "$scratch/made")
while IFS= read -r f; do
    report "file not made: $f"
done < <(comm -23 "$scratch/wanted" "$scratch/made")
while IFS= read -r f; do
    mask "$expected_files/$f" >"$scratch/want.masked"
    mask "$actual/files/$f" >"$scratch/got.masked"
    if ! cmp -s "$scratch/want.masked" "$scratch/got.masked"; then
        report "file differs: $f"
        show_diff "files/$f" "$scratch/want.masked" "$scratch/got.masked"
    fi
done < <(comm -12 "$scratch/wanted" "$scratch/made")

if [ "$failed" != 0 ]; then
    echo "golden.$name: FAILED (command: $(cat "$case_dir/cmd"))" >&2
    exit 1
fi
echo "golden.$name: ok"
