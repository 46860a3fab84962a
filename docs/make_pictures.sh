#!/usr/bin/env bash
# Draws every example with qoxplot (zentra and morvik files converted
# first) and saves a 640 x 480 screenshot of each picture from headless
# chromium in docs/pictures/, as shown in the README.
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
flags=(--headless --disable-gpu --disable-background-networking --disable-component-update
       --disable-sync --no-first-run --user-data-dir="$scratch/profile" --window-size=640,480)
if [ "$(id -u)" = 0 ]; then flags+=(--no-sandbox); fi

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
    if ! (cd "$work" && "$programs/qoxplot" -o "${name%.*}.svg" data.qox >/dev/null 2>&1); then
        echo "no picture of $name"
        continue
    fi
    for svg in "$work"/*.svg; do
        png=$out/$(basename "$svg" .svg).png
        chromium "${flags[@]}" --screenshot="$png" "file://$svg" >/dev/null 2>&1
        echo "$png"
    done
done
