#!/usr/bin/env bash
# An existing output survives when no temporary file can be made beside it:
# a file system without a free inode, one without a free block, a folder
# the writer may not create files in, and a name too long for the
# temporary name.
#
#   safe_output.sh PROGRAM_DIR
#
# The file system cases need a small tmpfs of their own; where none can be
# mounted they are skipped, and the script says so.
set -uo pipefail
export LC_ALL=C

program_dir=$(cd "$1" && pwd)
qox2qox=$program_dir/qox2qox
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
input=$(cd "$(dirname "$0")" && pwd)/cases/contour_roundtrip/input/grid.qox
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# check NAME DIR STATUS STDERR_PATTERN: the old out.qox is still "old",
# nothing else was left in DIR, and the run ended as expected.
check() {
    local name=$1 dir=$2 want_status=$3 want_err=$4 status=$5 err=$6
    [ "$status" = "$want_status" ] || fail "$name: status $status, expected $want_status"
    grep -qxF -- "$want_err" <<<"$err" || fail "$name: no line '$want_err' in: $err"
    [ "$(cat "$dir/out.qox")" = old ] || fail "$name: the existing file changed"
    local left
    left=$(cd "$dir" && ls -A | grep -v -x -e out.qox -e fill)
    [ -z "$left" ] || fail "$name: left behind: $left"
    echo "ok: $name"
}


if [ "${SAFE_OUTPUT_INSIDE:-}" = 1 ]; then
    # in a mount namespace of our own: mounts vanish with it
    scratch=$(mktemp -d)
    trap 'umount "$scratch/ino" "$scratch/full" 2>/dev/null; rm -rf "$scratch"' EXIT

    # no inode left: the root folder and out.qox take the only ones
    mkdir "$scratch/ino"
    mount -t tmpfs -o size=1m,nr_inodes=2 tmpfs "$scratch/ino" || exit 77
    echo old >"$scratch/ino/out.qox"
    err=$("$qox2qox" -o "$scratch/ino/out.qox" "$input" 2>&1 >/dev/null)
    check "no inode left" "$scratch/ino" 255 \
        "Couldn't write \"$scratch/ino/out.qox\" safely (No space left on device): the existing file is kept" \
        $? "$err"

    # no block left: the temporary file is made, its write fails
    mkdir "$scratch/full"
    mount -t tmpfs -o size=64k tmpfs "$scratch/full" || exit 77
    echo old >"$scratch/full/out.qox"
    dd if=/dev/zero of="$scratch/full/fill" bs=4k count=64 2>/dev/null
    err=$("$qox2qox" -o "$scratch/full/out.qox" "$input" 2>&1 >/dev/null)
    check "no space left" "$scratch/full" 255 "cat: error writing $scratch/full/out.qox" $? "$err"

    [ $failures = 0 ] || exit 1
    exit 0
fi

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

# a name so long that the temporary name beside it is too long: the short
# temporary name is used, and the output is written
long=$scratch/$(printf 'n%.0s' $(seq 1 250)).qox
echo old >"$long"
"$qox2qox" -o "$long" "$input" >/dev/null 2>&1
status=$?
[ $status = 0 ] || fail "long name: status $status"
head -n 2 "$long" | grep -q "QOXDAT" || fail "long name: not written"
[ "$(ls -A "$scratch" | wc -l)" = 1 ] || fail "long name: left behind: $(ls -A "$scratch")"
echo "ok: long name"
rm -f "$long"

# a folder without write permission holding a writable file; root may
# write anywhere, so it runs as nobody when it can
ro=$scratch/ro
mkdir "$ro"
echo old >"$ro/out.qox"
run_as=()
ro_prog=$qox2qox
ro_input=$input
if [ "$(id -u)" = 0 ]; then
    if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
        chown -R 65534:65534 "$ro"
        chmod 755 "$scratch"
        # the checkout may sit in a folder only root can enter (a clone in
        # a mktemp folder): the program and its input go beside the folder
        cp "$qox2qox" "$scratch/qox2qox"
        cp "$input" "$scratch/grid.qox"
        chmod 755 "$scratch/qox2qox"
        chmod 644 "$scratch/grid.qox"
        ro_prog=$scratch/qox2qox
        ro_input=$scratch/grid.qox
        run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        echo "skipped: read-only folder (cannot run as another user)"
        ro=
    fi
fi
if [ -n "$ro" ]; then
    chmod 555 "$ro"
    err=$("${run_as[@]}" "$ro_prog" -o "$ro/out.qox" "$ro_input" 2>&1 >/dev/null)
    check "read-only folder" "$ro" 255 \
        "Couldn't write \"$ro/out.qox\" safely (Permission denied): the existing file is kept" \
        $? "$err"
fi

# the file system cases, in a namespace where a tmpfs can be mounted
inside=
if unshare -rm true 2>/dev/null; then
    inside=(unshare -rm)
elif [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    inside=(unshare -m)
fi
if [ -n "$inside" ]; then
    SAFE_OUTPUT_INSIDE=1 "${inside[@]}" bash "$self" "$program_dir"
    status=$?
    if [ $status = 77 ]; then
        echo "skipped: no inode left, no space left (cannot mount a tmpfs here)"
    elif [ $status != 0 ]; then
        fail "file system cases"
    fi
else
    echo "skipped: no inode left, no space left (cannot mount a tmpfs here)"
fi

[ $failures = 0 ] || exit 1
exit 0
