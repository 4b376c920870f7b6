#!/usr/bin/env bash
# The program reads no command line, and the toolkit does not either: started with Qt's own
# options, the dialog keeps the caption, class, icon, place, size and settled picture it has when
# started without any (a mirrored layout, another widget style or a style sheet would show in the
# picture), and nothing is said about the options.
#
# Usage: arguments.sh <zov-oziror>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo import compare convert md5sum

exe=$1
sheet=$E2E_TMP/magenta.qss
echo 'QDialog { background: rgb(255, 0, 255); }' >"$sheet"
icon=$E2E_TMP/magenta.png
convert -size 32x32 xc:magenta "$icon"

# What the desktop sees of window ID besides its picture.
describe()
{
    xprop -id "$1" WM_NAME _NET_WM_NAME WM_ICON_NAME WM_CLASS WM_NORMAL_HINTS
    echo "_NET_WM_ICON $(xprop -id "$1" _NET_WM_ICON | md5sum)"
    xwininfo -id "$1" | grep -E '^  (Absolute upper-left|Width|Height)'
}

# run NAME [ARGUMENT...]: starts the program with the arguments; its dialog's description goes to
# $E2E_TMP/NAME.txt and its settled picture to $E2E_TMP/NAME.png; closes it with Esc and checks
# that it said nothing.
run()
{
    local name=$1 main
    shift
    e2e_start "$name" env TZ=CST-8 "$exe" "$@"
    # Any window of the process: with a foreign caption it would still be the dialog.
    main=$(e2e_other_window "$APP_PID" '.*' none "$name: the dialog")
    e2e_wait_focus "$main"
    e2e_shot "$main" "$E2E_TMP/$name.png"
    describe "$main" >"$E2E_TMP/$name.txt"
    e2e_key Escape
    e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "$name: the process still runs ${E2E_TIMEOUT}s after Esc"
    [[ ! -s $E2E_TMP/$name.out && ! -s $E2E_TMP/$name.err ]] \
        || e2e_fail "$name: the program wrote:"$'\n'"$(cat "$E2E_TMP/$name.out" "$E2E_TMP/$name.err")"
}

run plain
grep -q '^WM_NAME(.*) = "zov-oziror"$' "$E2E_TMP/plain.txt" \
    || e2e_fail "the dialog without arguments is not captioned zov-oziror:"$'\n'"$(cat "$E2E_TMP/plain.txt")"

# name | arguments (one word each, separated by ";")
cases=(
    "caption|-qwindowtitle;X"
    "caption-x11|-title;X"
    "right-to-left|-reverse"
    "widget-style|-style;Windows"
    "widget-style-joined|--style=Windows"
    "style-sheet|-stylesheet;$sheet"
    "geometry|-qwindowgeometry;200x100+0+0"
    "geometry-x11|-geometry;200x100+0+0"
    "window-icon|-qwindowicon;$icon"
    "class-name|-name;other"
    "platform|-platform;offscreen"
    "display|-display;:4095"
    "plain-words|--;hello;-"
)
for row in "${cases[@]}"; do
    name=${row%%|*}
    IFS=';' read -r -a arguments <<<"${row#*|}"
    run "$name" "${arguments[@]}"
    diff -u "$E2E_TMP/plain.txt" "$E2E_TMP/$name.txt" >&2 \
        || e2e_fail "$name (${arguments[*]}): the window is not the one started without arguments"
    changed=$(compare -metric AE "$E2E_TMP/plain.png" "$E2E_TMP/$name.png" null: 2>&1) || true
    # A blinking text cursor may be caught in either phase.
    if [[ ! $changed =~ ^[0-9]+$ ]] || ((changed > 64)); then
        e2e_fail "$name (${arguments[*]}): the dialog looks different from the one started without arguments ($changed)"
    fi
    e2e_note "$name (${arguments[*]}): same caption, class, icon, place, size and picture"
done
echo "PASS: Qt's options change nothing"
