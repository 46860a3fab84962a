#!/usr/bin/env bash
# Checks that the good files around bad ones in a run came through as they
# do alone: the output of the whole run must begin with the blocks that a run
# of FIRST alone writes and end with those of a run of LAST alone.
#
#   keeps_good.sh PROGRAM OUTFILE FIRST LAST
#
# Used by the bad_* golden cases; prints one line saying which held, and
# exits 1 when one did not. The runs alone write into a scratch folder of
# their own, so the case's folder sees no extra file.
set -uo pipefail
export LC_ALL=C

if [ $# -ne 4 ]; then
    echo "usage: $0 PROGRAM OUTFILE FIRST LAST" >&2
    exit 2
fi
program=$1 out=$2 first=$3 last=$4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/keeps_good.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The blocks of a file written by the program: everything between the six
# lines of the comment header and the closing "$ END".
blocks() {
    tail -n +7 "$1" | sed '$d'
}

"$program" -o "$scratch/first.qox" "$first" >/dev/null 2>&1
"$program" -o "$scratch/last.qox" "$last" >/dev/null 2>&1
blocks "$scratch/first.qox" >"$scratch/first.blocks"
blocks "$scratch/last.qox" >"$scratch/last.blocks"
blocks "$out" >"$scratch/out.blocks"
nfirst=$(wc -l <"$scratch/first.blocks")
nlast=$(wc -l <"$scratch/last.blocks")

failed=0
if [ "$nfirst" -eq 0 ] || ! cmp -s "$scratch/first.blocks" <(head -n "$nfirst" "$scratch/out.blocks"); then
    echo "$out does not begin with $first as converted alone"
    failed=1
fi
if [ "$nlast" -eq 0 ] || ! cmp -s "$scratch/last.blocks" <(tail -n "$nlast" "$scratch/out.blocks"); then
    echo "$out does not end with $last as converted alone"
    failed=1
fi
if [ "$failed" = 0 ]; then
    echo "$out: $first and $last as converted alone"
fi
exit "$failed"
