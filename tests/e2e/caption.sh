#!/usr/bin/env bash
# Under a window manager (openbox, its stock theme) a message box of the program shows its whole
# caption: openbox draws the title in the same picture on the box's title bar as on the wide main
# dialog's, where nothing is cut ("zov-…iror" would differ).
#
# Usage: caption.sh <zov-oziror>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo import convert compare

exe=$1

# The window manager's title label of client window ID: the widest child of the frame's title bar
# (the title bar lies at 1,1 of the frame, under 40 pixels tall). Prints its id and width.
title_label()
{
    local frame
    frame=$(xwininfo -children -id "$1" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    xwininfo -tree -id "$frame" | awk '
        /^     0x/ { split($(NF-1), g, /[x+]/); bar = (g[3] == 1 && g[4] == 1 && g[2] < 40) }
        /^        0x/ && bar { split($(NF-1), g, /[x+]/); if (g[1] + 0 > widest) { widest = g[1] + 0; id = $1 } }
        END { print id, widest }'
}

# title_text ID FILE: the caption's picture on window ID's title bar, cut to the text, while ID is
# the active window (openbox draws inactive titles in other colours).
title_text()
{
    local label width
    read -r label width <<<"$(title_label "$1")"
    [[ -n $label ]] || e2e_fail "no title bar found around window $1"
    e2e_shot "$label" "$E2E_TMP/label.png"
    convert "$E2E_TMP/label.png" -fuzz 20% -trim +repage "$2"
    e2e_note "title label of window $1: ${width} pixels wide, text $(convert "$2" -format '%wx%h' info:)"
}

e2e_start_openbox
e2e_start app env TZ=CST-8 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"
title_text "$main" "$E2E_TMP/main-title.png"

# Text that is not an integer: the framework's message box, captioned with the program's title.
e2e_type abc
e2e_key alt+t
box=$(e2e_other_window "$APP_PID" '^zov-oziror$' "$main" "the integer message box")
e2e_wait_focus "$box"
[[ $(xprop -id "$box" _NET_WM_NAME) == *'"zov-oziror"' ]] || e2e_fail "caption: $(xprop -id "$box" _NET_WM_NAME)"
title_text "$box" "$E2E_TMP/box-title.png"
e2e_note "message box $(e2e_size "$box"), frame extents $(xprop -id "$box" _NET_FRAME_EXTENTS | sed 's/.*= //')"
differ=$(compare -metric AE "$E2E_TMP/main-title.png" "$E2E_TMP/box-title.png" null: 2>&1) || true
[[ $differ == 0 ]] || e2e_fail "the message box's title shows its caption cut ($differ pixels differ from the main dialog's)"

e2e_key Return
e2e_wait_gone "$box"
e2e_key Escape
e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the process still runs ${E2E_TIMEOUT}s after Esc"
echo "PASS: the message box's title bar shows the whole caption \"zov-oziror\""
