#!/usr/bin/env bash
# Draws every example with qoxplot as a PNG picture (zentra and morvik
# files converted first) into docs/pictures/, as shown in the README.
#
#   docs/make_pictures.sh [BUILD_DIR]      (default: build)
set -euo pipefail
export LC_ALL=C
top=$(cd "$(dirname "$0")/.." && pwd)
programs=$(cd "${1:-$top/build}/programs" && pwd)
out=$top/docs/pictures
mkdir -p "$out"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/docpictures.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

rm -f "$out"/*.png
for input in "$top"/examples/*; do
    name=$(basename "$input")
    work=$scratch/$name
    mkdir -p "$work"
    case $name in
    *.zentra) "$programs/zentra2qox" -o "$work/data.qox" "$input" >/dev/null ;;
    *.morvik) "$programs/morvik2qox" -o "$work/data.qox" "$input" >/dev/null ;;
    *.qox) cp "$input" "$work/data.qox" ;;
    *) continue ;;
    esac
    if ! (cd "$work" && "$programs/qoxplot" -o "$out/${name%.*}.png" data.qox >/dev/null); then
        echo "no picture of $name" >&2
        continue
    fi
done
ls "$out"/*.png
