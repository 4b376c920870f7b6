#!/usr/bin/env bash
# The README's first command, as a new user types it on a fresh system: ./scripts/run installs what
# is missing, builds the program and starts it, and its window "zov-oziror" maps; Esc then ends it
# with status 0. Prints the time from the command to the window. Run from the checkout's top, on
# an X server (xserver.sh).
#
# Usage: readme_run.sh [MINUTES]   how long the set-up and the build may take (default 45)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo
[[ -x scripts/run ]] || e2e_fail "not at the top of a checkout: $PWD"
cap=$((${1:-45} * 60))

start=$(date +%s%N)
# scripts/run ends in an exec of the program: its process id is the window's.
e2e_start run ./scripts/run
mapped()
{
    e2e_running "$APP_PID" || e2e_fail "./scripts/run ended before a window mapped:"$'\n'"$(tail -n 60 "$E2E_TMP/run.out" "$E2E_TMP/run.err")"
    [[ -n $(e2e_windows "$APP_PID" '^zov-oziror$') ]]
}
e2e_until "$cap" mapped || e2e_fail "no window \"zov-oziror\" within $((cap / 60)) minutes"
seconds=$(awk -v ns="$(($(date +%s%N) - start))" 'BEGIN { printf "%.0f", ns / 1e9 }')
e2e_note "./scripts/run: the window mapped ${seconds}s after the command"
grep -m1 '^setup: installing' "$E2E_TMP/run.out" | awk '{ print "-- setup installed " NF - 2 " packages named in scripts/packages.txt" }' || true

main=$(e2e_windows "$APP_PID" '^zov-oziror$')
e2e_wait_focus "$main"
e2e_key Escape
e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the program still runs ${E2E_TIMEOUT}s after Esc"
((APP_RC == 0)) || e2e_fail "the program ended with status $APP_RC:"$'\n'"$(tail -n 20 "$E2E_TMP/run.err")"
echo "PASS: ./scripts/run built and started the program (${seconds}s to the window)"
