#!/usr/bin/env bash
# Pictures of the program's three kinds of window, to compare two builds pixel for pixel: the main
# dialog with the defaults converted (TZ=CST-8, the documentation's picture), the integer message
# box, and the about box. Run on a bare virtual X server of its own (no window manager, so no frame
# of anybody else's in the pictures; tests/e2e/xserver.sh, whose server chooses a display number no
# other server answers on):
#
#   tests/e2e/xserver.sh bench/screenshots.sh build/zov-oziror out/
#   compare -metric AE before/main.png out/main.png null:      (0: identical)
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
bash "$here/../tests/e2e/screenshot.sh" "$1" "$2/main.png"
source "$here/../tests/e2e/lib.sh"
e2e_require xdotool xwininfo import

exe=$1
out=$2

e2e_start app env TZ=CST-8 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"
# The year box has the focus with its text selected: typing replaces it.
e2e_type abc
e2e_key alt+t
box=$(e2e_other_window "$APP_PID" '^zov-oziror$' "$main" "the integer message box")
e2e_wait_focus "$box"
e2e_shot "$box" "$out/message-box.png"
e2e_key Return
e2e_wait_gone "$box"
e2e_wait_focus "$main"

e2e_key alt+space
menu=$(e2e_other_window "$APP_PID" '.*' "$main" "the system menu")
e2e_key a
e2e_wait_gone "$menu"
about=$(e2e_other_window "$APP_PID" '^关于$' "$main" "the about box")
e2e_wait_focus "$about"
e2e_shot "$about" "$out/about-box.png"
e2e_key Escape
e2e_wait_gone "$about"
e2e_key Escape
e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the process still runs ${E2E_TIMEOUT}s after Esc"
for f in message-box about-box; do
    echo "wrote $out/$f.png ($(identify -format "%wx%h" "$out/$f.png"))"
done
