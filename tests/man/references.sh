#!/usr/bin/env bash
# Every reference of a manual page to one of the project's own pages (the
# programs qox... and ...2qox and the file format page) names a page that
# is there, so a renamed program leaves no reference to its old name.
#
#   tests/man/references.sh SOURCE_DIR
set -uo pipefail
dir=$1/man
status=0
for page in "$dir"/*.[1-9]; do
    while read -r name section; do
        if [ ! -f "$dir/$name.$section" ]; then
            echo "$(basename "$page") refers to $name($section), which is not in man/"
            status=1
        fi
    done < <(grep -oE '^\.BR? (qox[a-z0-9]*|[a-z]+2qox) \([1-9]\)' "$page" |
             sed -E 's/^\.BR? ([^ ]+) \(([1-9])\)/\1 \2/')
done
exit $status
