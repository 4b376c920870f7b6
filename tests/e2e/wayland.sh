#!/usr/bin/env bash
# zov-oziror as a native Wayland client on a headless weston that this script starts and stops:
# the dialog suite (tests/wayland_test.cpp) on Qt's Wayland platform, then the real program, which
# must choose that platform by itself, map its window and print nothing. With a third argument,
# also writes the compositor's picture of the program to that file (docs/wayland.png).
#
# Headless weston has no seat: no window ever becomes active and nothing can be typed from outside,
# so the suite drives the widgets in-process and the real program is only seen, then ended by its
# process id.
#
# Usage: wayland.sh <zov-oziror> <wayland_test> [screenshot.png]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require weston weston-debug weston-screenshooter convert

exe=$1
suite=$2
shot=${3:-}

# Under the sanitizers, allocations inside system libraries need full stacks to be told apart (see
# scripts/lsan-suppressions.txt).
[[ -z ${ASAN_OPTIONS:-} ]] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0

# lib.sh made a private runtime directory (mode 0700) and chose X; this script wants Wayland.
socket=zov-wayland-$$
unset DISPLAY QT_QPA_PLATFORM
export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland

e2e_start weston weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 --debug
WESTON_PID=$APP_PID
e2e_until "$E2E_TIMEOUT" test -S "$XDG_RUNTIME_DIR/$socket" \
    || e2e_fail "weston did not open its socket within ${E2E_TIMEOUT}s: $(cat "$E2E_TMP/weston.err")"

# Qt's Wayland text input follows the seat's keyboard, which headless weston lacks: the suite's
# synthetic keys would reach it with no seat behind and crash it, so the suite types without it.
e2e_note "the dialog suite on Qt's Wayland platform (no seat on headless weston: keys and clicks are sent in-process, no window becomes active)"
# It also writes the main window's size, from the template and the fonts, for the real program below.
expected_file=$E2E_TMP/main-window-size
env QT_QPA_PLATFORM=wayland QT_IM_MODULE=none TZ=CST-8 ZOV_MAIN_WINDOW_SIZE_FILE="$expected_file" "$suite" \
    || e2e_fail "the dialog suite failed on weston"
read -r expected_width expected_height <"$expected_file" || e2e_fail "the dialog suite wrote no window size"

scene()
{
    timeout "$E2E_TIMEOUT" weston-debug scene-graph 2>/dev/null
}

# see_program NAME [PREFIX...]: starts the program (through PREFIX), waits for its window on weston,
# checks its size and that it prints nothing, and ends it by its process id (nothing can be typed
# into it here). Leaves the window's size in WIDTH and HEIGHT.
see_program()
{
    local name=$1 size x1 y1 x2 y2
    shift
    e2e_start "$name" "$@" env TZ=CST-8 "$exe"
    _mapped()
    {
        scene | grep -q "PID $APP_PID, .*top-level window 'zov-oziror'"
    }
    e2e_until "$E2E_TIMEOUT" _mapped || e2e_fail "$name: no window 'zov-oziror' of process $APP_PID on weston:"$'\n'"$(scene)"
    grep -q 'libqwayland-' "/proc/$APP_PID/maps" || e2e_fail "$name: the program did not load Qt's Wayland platform"
    # Our own title bar makes the window the dialog's size plus the bar, with no frame from Qt around
    # it: Qt's would add 3 pixels on each side.
    size=$(scene | grep -A1 "PID $APP_PID, .*'zov-oziror'" | sed -n 's/.*position: (\(-*[0-9]*\), \(-*[0-9]*\)) -> (\([0-9]*\), \([0-9]*\)).*/\1 \2 \3 \4/p')
    read -r x1 y1 x2 y2 <<<"$size"
    WIDTH=$((x2 - x1)) HEIGHT=$((y2 - y1))
    e2e_note "$name: the window is ${WIDTH}x$HEIGHT at $x1,$y1"
    [[ $WIDTH == "$expected_width" && $HEIGHT == "$expected_height" ]] \
        || e2e_fail "$name: the window is ${WIDTH}x$HEIGHT, not the ${expected_width}x$expected_height of the template below our title bar"

    if [[ -n $shot ]]; then
        # The first picture after a window appears can be black: keep the last of a few.
        (cd "$E2E_TMP" && for _ in 1 2 3; do sleep 1; weston-screenshooter; done)
        shots=("$E2E_TMP"/wayland-screenshot-*.png)
        mean=$(convert "${shots[-1]}" -colorspace Gray -format '%[fx:mean]' info:)
        awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || e2e_fail "weston's picture is black"
        convert "${shots[-1]}" -strip "$shot"
        e2e_note "wrote $shot"
        shot=""
    fi

    # The compositor maps the window once the program has painted it, after everything it does to
    # start; and whatever it printed later while it ran is in the file once it has ended.
    _silent()
    {
        [[ ! -s $E2E_TMP/$name.err ]] || e2e_fail "$name: the program printed on stderr $1:"$'\n'"$(cat "$E2E_TMP/$name.err")"
    }
    _silent "up to its first picture"
    e2e_running "$APP_PID" || e2e_fail "$name: the program ended by itself"
    kill "$APP_PID"
    e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "$name: the program still runs ${E2E_TIMEOUT}s after SIGTERM"
    _silent "while it ran"
}

e2e_note "the real program, Qt choosing its platform"
see_program app

# A launcher may hand Qt a connected socket (WAYLAND_SOCKET) and name no display: the question
# whether the compositor draws title bars must go over that connection too, or the window gets no
# title bar of ours (and Qt's own, a size of its own). Qt picks Wayland by itself only where a
# display is named: here it is told.
e2e_note "the real program on a socket handed over in WAYLAND_SOCKET"
handed()
{
    exec /usr/bin/python3 -c '
import os, socket, sys
connection = socket.socket(socket.AF_UNIX)
connection.connect(sys.argv[1])
os.set_inheritable(connection.fileno(), True)
os.environ["WAYLAND_SOCKET"] = str(connection.fileno())
del os.environ["WAYLAND_DISPLAY"]
os.execvp(sys.argv[2], sys.argv[2:])' "$XDG_RUNTIME_DIR/$socket" "$@"
}
see_program handed handed env QT_QPA_PLATFORM=wayland

kill "$WESTON_PID"
e2e_wait_exit "$WESTON_PID" "$E2E_TIMEOUT" || e2e_fail "weston still runs ${E2E_TIMEOUT}s after SIGTERM"
echo "PASS: the dialog suite on Qt's Wayland platform; the program, on the named display and on a socket handed over, mapped a ${WIDTH}x$HEIGHT window on weston, the template's size below our title bar, and printed nothing"
