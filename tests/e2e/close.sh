#!/usr/bin/env bash
# The program starts with one fixed-size window "zov-oziror", and closing that window in any way
# ends the process with nothing left on the screen.
#
# Usage: close.sh <zov-oziror> <way> <close_request helper>, the way being one of
#   escape         Esc in the dialog
#   close-request  the window manager's close request (what its close box and Alt+F4 send)
#   menu-key       the dialog's own system menu opened with Alt+Space, then its item 关闭(&C)
#   menu-click     the same menu opened by a right click on the dialog's background
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo

exe=$1
way=$2
helper=${3:-}

e2e_start app env TZ=CST-8 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"

# Not resizable: the size hints pin the minimum and the maximum to the window's own size.
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
min=$(sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")
max=$(sed -n 's/.*maximum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p' <<<"$hints")
size=$(e2e_size "$main")
[[ -n $min && $min == "$max" && $min == "$size" ]] \
    || e2e_fail "window can be resized: size $size, minimum '$min', maximum '$max'"$'\n'"$hints"

case $way in
escape)
    e2e_key Escape
    ;;
close-request)
    [[ -x $helper ]] || e2e_fail "no close_request helper: '$helper' (tests/CMakeLists.txt builds it)"
    xprop -id "$main" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW \
        || e2e_fail "the window does not take part in the close protocol: $(xprop -id "$main" WM_PROTOCOLS)"
    "$helper" "$main"
    ;;
menu-key | menu-click)
    if [[ $way == menu-key ]]; then
        e2e_key alt+space
    else
        # Just inside the top left corner: the dialog's background, outside every group box.
        xdotool mousemove --window "$main" 3 3 click 3
    fi
    menu=$(e2e_other_window "$APP_PID" '.*' "$main" "the system menu ($way)")
    e2e_note "system menu open as window $menu"
    e2e_key c
    e2e_wait_gone "$menu"
    ;;
*)
    e2e_fail "unknown way to close: $way"
    ;;
esac

e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the process still runs ${E2E_TIMEOUT}s after the dialog was closed ($way)"
e2e_note "process ended with status $APP_RC"
# Of any process: the program's own has ended. Only an answer of the X server counts as "none left".
left()
{
    local ids
    ids=$(e2e_windows '' '^zov-oziror$' 2>/dev/null) && [[ -z $ids ]]
}
e2e_until "$E2E_TIMEOUT" left \
    || e2e_fail "a window \"zov-oziror\" is still shown after the process ended, or the X server did not answer: $(e2e_windows '' '^zov-oziror$' 2>&1)"
echo "PASS: closed by $way"
