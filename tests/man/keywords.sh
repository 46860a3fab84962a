#!/usr/bin/env bash
# keywords.sh SOURCE_DIR: every keyword of the library's keyword tables (the
# option families, the annotation options and type words, the data-type
# names) must appear in bold in man/qox.5, so a keyword added to a table
# without a word in the manual fails here.
set -euo pipefail
export LC_ALL=C
src=$1
page=$src/man/qox.5

# the page's bold words: \fBword\fR with the roff escapes \% \& \- undone
bold=$(sed -e 's/\\%//g' -e 's/\\&//g' -e 's/\\-/-/g' "$page" |
       grep -o '\\fB[^\\]*\\f[RPI]' | sed -e 's/^\\fB//' -e 's/\\f[RPI]$//' | sort -u)

missing=0
for table in options/plotset_property.cpp options/dataset_property.cpp \
             options/curve_property.cpp options/view.cpp \
             model/annotation.cpp reader/kelvaro.cpp; do
    # table rows begin {"keyword", ...
    keywords=$(grep -o '{"[^"]*",' "$src/lib/$table" | sed -e 's/^{"//' -e 's/",$//' | sort -u)
    if [ -z "$keywords" ]; then
        echo "no keyword table found in lib/$table" >&2
        missing=1
        continue
    fi
    for k in $keywords; do
        if ! grep -qxF -- "$k" <<<"$bold"; then
            echo "lib/$table: keyword \"$k\" is not in man/qox.5" >&2
            missing=1
        fi
    done
done
if [ "$missing" != 0 ]; then
    exit 1
fi
echo "every table keyword is in man/qox.5"
