#!/usr/bin/env bash
# Loads pictures in a real headless browser: every example drawn by qoxplot
# (zentra and morvik files converted first), each of which must give at
# least one picture, and the pictures of every golden picture case's inputs. Each must parse without
# error and its screenshot must show a drawing: more than one colour and
# some ink. A broken and a blank picture are checked first, so the checks
# are known to fail when they should.
#
#   check_pictures.sh PROGRAM_DIR EXAMPLES_DIR GOLDEN_CASES_DIR
#
# Exits 77 (skipped) when no chromium can be found.
set -euo pipefail
export LC_ALL=C

if [ $# -ne 3 ]; then
    echo "usage: $0 PROGRAM_DIR EXAMPLES_DIR GOLDEN_CASES_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
program_dir=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
golden=$(cd "$3" && pwd)

browser=""
for b in chromium chromium-browser google-chrome; do
    if command -v "$b" >/dev/null 2>&1; then browser=$b; break; fi
done
if [ -z "$browser" ]; then
    echo "browser check: no chromium found, skipped"
    exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pictures.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

flags=(--headless --disable-gpu --disable-background-networking --disable-component-update
       --disable-sync --no-first-run --user-data-dir="$scratch/profile")
# the sandbox cannot run as root; users keep it
if [ "$(id -u)" = 0 ]; then flags+=(--no-sandbox); fi

# The browser's DOM of the file on standard output.
dom() {
    timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$1" 2>/dev/null
}
# A 640 x 480 screenshot of the file into $2.
shot() {
    rm -f "$2"
    timeout 120 "$browser" "${flags[@]}" --window-size=640,480 --screenshot="$2" \
        "file://$1" >/dev/null 2>&1 || true
    [ -s "$2" ]
}
# "COLOURS INKED" of a PNG file: by the PNG reader when python3 is there,
# else from the file's size against a blank screenshot (a drawing
# compresses far worse than a white page).
measure() {
    if command -v python3 >/dev/null 2>&1; then
        python3 "$here/png_colours.py" "$1"
    else
        local size blank
        size=$(stat -c %s "$1")
        blank=$(stat -c %s "$scratch/blank.png")
        if [ "$size" -gt $((blank * 2)) ]; then echo "2 $size"; else echo "1 0"; fi
    fi
}
# Empty when the picture loads without error and shows a drawing, else why not.
problem() {
    local svg=$1 png=$scratch/shot.png out
    out=$(dom "$svg") || { echo "the browser failed on it"; return; }
    if grep -q '<parsererror' <<<"$out"; then echo "parse error"; return; fi
    if ! grep -q '<svg' <<<"$out"; then echo "no svg element in the page"; return; fi
    if ! shot "$svg" "$png"; then echo "no screenshot"; return; fi
    local colours inked
    read -r colours inked < <(measure "$png") || { echo "unreadable screenshot"; return; }
    if [ "$colours" -le 1 ] || [ "$inked" -lt 100 ]; then
        echo "blank screenshot ($colours colours, $inked pixels inked)"
    fi
}

# the checks must be able to fail
printf '<svg xmlns="http://www.w3.org/2000/svg" width="640" height="480"><rect width="640" height="480" fill="#ffffff"/></svg>\n' >"$scratch/blank.svg"
printf '<svg xmlns="http://www.w3.org/2000/svg"><text>a & b</text></svg>\n' >"$scratch/broken.svg"
shot "$scratch/blank.svg" "$scratch/blank.png" || { echo "browser check: no screenshot of a blank page" >&2; exit 1; }
for control in blank broken; do
    if [ -z "$(problem "$scratch/$control.svg")" ]; then
        echo "browser check: the $control control picture passed" >&2
        exit 1
    fi
done

# the examples, drawn into a folder each
pictures=()
for input in "$examples"/*; do
    [ -f "$input" ] || continue
    name=$(basename "$input")
    work=$scratch/examples/$name
    mkdir -p "$work"
    case $name in
    *.zentra) (cd "$work" && "$program_dir/zentra2qox" -o data.qox "$input" >/dev/null) ;;
    *.morvik) (cd "$work" && "$program_dir/morvik2qox" -o data.qox "$input" >/dev/null) ;;
    *.qox) cp "$input" "$work/data.qox" ;;
    *) continue ;;
    esac
    # every example draws at least one picture: one that gives no dataset
    # fails the check like any other failure of qoxplot
    if ! (cd "$work" && "$program_dir/qoxplot" -o "${name%.*}.svg" data.qox >/dev/null 2>"$work/stderr"); then
        echo "browser check: qoxplot failed on $name" >&2
        cat "$work/stderr" >&2
        exit 1
    fi
    drawn=("$work"/*.svg)
    if [ ! -e "${drawn[0]}" ]; then
        echo "browser check: qoxplot drew no picture of $name" >&2
        exit 1
    fi
    pictures+=("${drawn[@]}")
done
# the inputs of the golden picture cases, drawn as SVG (a case that fails
# on purpose draws nothing)
for case_dir in "$golden"/plot_*; do
    for input in "$case_dir"/input/*.qox; do
        [ -f "$input" ] || continue
        work=$scratch/golden/$(basename "$case_dir")/$(basename "$input" .qox)
        mkdir -p "$work"
        (cd "$work" && "$program_dir/qoxplot" "$input" >/dev/null 2>&1) || true
        for svg in "$work"/*.svg; do [ -e "$svg" ] && pictures+=("$svg"); done
    done
done

failed=0
for svg in "${pictures[@]}"; do
    why=$(problem "$svg")
    if [ -n "$why" ]; then
        echo "browser check: ${svg#"$scratch"/}: $why" >&2
        failed=1
    fi
done
echo "browser check: ${#pictures[@]} pictures loaded in $browser"
exit "$failed"
