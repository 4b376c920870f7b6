#!/usr/bin/env bash
# Started where there is no display, the program ends at once with one line on stderr that says
# so: no toolkit abort, no core, no window.
#
# Usage: no_display.sh <zov-oziror>
set -euo pipefail
exe=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zov-e2e.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

rc=0
timeout -k 2 10 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" >"$tmp/out" 2>"$tmp/err" || rc=$?
echo "-- exit status $rc; stderr: $(cat "$tmp/err")"

((rc != 124 && rc != 137)) || { echo "FAIL: still running after 10s" >&2; exit 1; }
((rc != 0)) || { echo "FAIL: exit status 0 although no window could be shown" >&2; exit 1; }
((rc < 128)) || { echo "FAIL: ended by signal $((rc - 128))" >&2; exit 1; }
[[ ! -s $tmp/out ]] || { echo "FAIL: wrote to stdout: $(cat "$tmp/out")" >&2; exit 1; }
[[ $(wc -l <"$tmp/err") -eq 1 ]] || { echo "FAIL: stderr is not one line" >&2; exit 1; }
grep -qi 'display' "$tmp/err" || { echo "FAIL: the line does not name the missing display" >&2; exit 1; }
echo "PASS"
