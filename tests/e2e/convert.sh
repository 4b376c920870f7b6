#!/usr/bin/env bash
# Conversions through the real program in a zone 8 hours east of UTC, read back through the
# clipboard, with a message box on the way that is answered like a user answers it.
#
# Usage: convert.sh <zov-oziror>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo xclip

exe=$1

e2e_start app env TZ=CST-8 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"

# Text that is not an integer in the year box: the framework's integer message, owned by the
# dialog, captioned with the application title, holding the focus.
e2e_type abc
e2e_key alt+t
box=$(e2e_other_window "$APP_PID" '^zov-oziror$' "$main" "the integer message box")
e2e_expect_owner "$box" "$main" "the message box"
e2e_wait_focus "$box"
e2e_key Return
e2e_wait_gone "$box"
e2e_wait_focus "$main"

# The focus is back in the year box with "abc" selected, so typing replaces it. Were it anywhere
# else, "abc" would stay and the next conversion would bring the message back.
e2e_type 2011
e2e_key alt+t

# Tab order: year, month, day, hour, minute, second, reverse timestamp, button, timestamp.
e2e_key Tab Tab Tab Tab Tab Tab Tab Tab
e2e_copy_expect 1293811200 \
    || e2e_fail "the timestamp box holds '$E2E_CLIPBOARD', not 1293811200 (2011-01-01 00:00:00 +08:00); windows: $(e2e_windows "$APP_PID" '.*' | tr '\n' ' ')"
# The conversion writes the timestamp box last, after any message box it could show.
windows=$(e2e_windows "$APP_PID" '.*')
[[ $windows == "$main" ]] || e2e_fail "after fixing the year, a window besides the dialog:"$'\n'"$windows"
e2e_key Tab
e2e_copy_expect 2011 || e2e_fail "after the timestamp box, Tab reached a box holding '$E2E_CLIPBOARD', not the year 2011"

# A second conversion that every date-time box takes part in: 2024-02-29 13:45:30 +08:00.
# Tab into a box selects its text, so typing replaces it.
e2e_type 2024
for value in 2 29 13 45 30; do
    e2e_key Tab
    e2e_type "$value"
done
e2e_key alt+t
e2e_key Tab Tab Tab # second -> reverse timestamp -> button -> timestamp
e2e_copy_expect 1709185530 || e2e_fail "the timestamp box holds '$E2E_CLIPBOARD', not 1709185530 (2024-02-29 13:45:30 +08:00)"

e2e_key Escape
e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the process still runs ${E2E_TIMEOUT}s after Esc"
echo "PASS: 2011-01-01 00:00:00 gave 1293811200 and 2024-02-29 13:45:30 gave 1709185530"
