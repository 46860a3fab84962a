#!/usr/bin/env bash
# format.sh PAGE: formats a manual page for a terminal, as man(1) does, with
# every groff warning on, and fails when groff says anything at all. Pages
# are plain ASCII: groff 1.22 reads bytes, not UTF-8, without a preprocessor.
# Exits 77 (skipped) when groff is not installed.
set -euo pipefail
export LC_ALL=C
page=$1

if LC_ALL=C grep -n '[^ -~	]' "$page"; then
    echo "$page: characters outside printable ASCII on the lines above" >&2
    exit 1
fi
if ! command -v groff >/dev/null 2>&1; then
    echo "groff is not installed: $page not checked"
    exit 77
fi
messages=$(groff -man -ww -z -Tutf8 "$page" 2>&1) || {
    printf '%s\n' "$messages" >&2
    echo "$page: groff failed" >&2
    exit 1
}
if [ -n "$messages" ]; then
    printf '%s\n' "$messages" >&2
    echo "$page: groff warnings" >&2
    exit 1
fi
echo "$page: formats without warnings"
