#!/usr/bin/env bash
# Takes the picture of the main dialog for the documentation: the defaults converted in a zone
# 8 hours east of UTC, so that both time texts show. Not a test; run it on a virtual X server:
#
#   tests/e2e/xserver.sh tests/e2e/screenshot.sh build/zov-oziror docs/main-dialog.png
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xwininfo import compare

exe=$1
out=$2

e2e_start app env TZ=CST-8 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"
e2e_shot "$main" "$E2E_TMP/before.png"

e2e_key alt+t
converted()
{
    local changed
    e2e_shot "$main" "$E2E_TMP/after.png"
    changed=$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" null: 2>&1) || true
    [[ $changed =~ ^[0-9]+$ ]] && ((changed > 64))
}
e2e_until "$E2E_TIMEOUT" converted || e2e_fail "the dialog did not change after Alt+T"

convert "$E2E_TMP/after.png" -strip "$out"
e2e_key Escape
e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the process still runs ${E2E_TIMEOUT}s after Esc"
echo "wrote $out ($(identify -format "%wx%h" "$out"))"
