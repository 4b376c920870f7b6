#!/usr/bin/env bash
# The about box's link under a window manager, with a stand-in for the desktop's opener first on
# PATH: the opener gets the address, its own result decides, and the about box answers the pointer
# while the opener works.
#
# Usage: link.sh <zov-oziror> <opener>, the opener being one of
#   fails     ends as xdg-open does without a browser (3): the warning box, owned by the about box
#   succeeds  ends at once with success: no box
#   stays     runs on, as openers that wait for their browser do: the about box follows the
#             pointer meanwhile; no box comes, and neither the about box's end nor the program's
#             ends the opener
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo import convert

exe=$1
mode=$2
url=https://example.org/zov-oziror

opener_dir=$E2E_TMP/opener
mkdir "$opener_dir"
case $mode in
fails) body="echo \"xdg-open: no method available for opening '\$1'\" >&2; exit 3" ;;
succeeds) body="exit 0" ;;
stays) body="exec sleep 120" ;;
*) e2e_fail "unknown opener: $mode" ;;
esac
cat >"$opener_dir/xdg-open" <<EOF
#!/bin/sh
echo \$\$ > '$opener_dir/pid'
printf '%s\n' "\$1" > '$opener_dir/url.part' && mv '$opener_dir/url.part' '$opener_dir/url'
$body
EOF
chmod +x "$opener_dir/xdg-open"

e2e_start_openbox
e2e_start app env TZ=CST-8 PATH="$opener_dir:$PATH" "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"

# The own menu from a right click on the dialog's background, then its about entry.
xdotool mousemove --window "$main" 3 3 click 3
menu=$(e2e_other_window "$APP_PID" '.*' "$main" "the own menu")
e2e_key a
e2e_wait_gone "$menu"
about=$(e2e_other_window "$APP_PID" '^关于$' "$main" "the about box")
e2e_wait_focus "$about"

# Points of the box in its dialog units (206 x 59): on the link's text, and on the background.
read -r width height <<<"$(e2e_size "$about")"
at()
{
    echo $(($1 * width / 206)) $(($2 * height / 59))
}
# shellcheck disable=SC2046  # two numbers
xdotool mousemove --window "$about" $(at 48 31) click 1

e2e_until "$E2E_TIMEOUT" test -e "$opener_dir/url" || e2e_fail "the opener was not started"
[[ $(cat "$opener_dir/url") == "$url" ]] || e2e_fail "the opener got '$(cat "$opener_dir/url")', not $url"
opener=$(cat "$opener_dir/pid")
E2E_PIDS+=("$opener")
e2e_note "the opener ($mode) runs as process $opener with the address $url"

# Red pixels in the link's control (44,27 49 x 8): its colour under the pointer. The text is
# smoothed, so reddish counts.
red_pixels()
{
    local x y w h
    read -r x y <<<"$(at 44 27)"
    read -r w h <<<"$(at 49 8)"
    e2e_shot "$about" "$E2E_TMP/about.png"
    convert "$E2E_TMP/about.png" -crop "${w}x${h}+${x}+${y}" -fuzz 35% -fill black +opaque '#FF0000' -fill white -opaque '#FF0000' \
        -format '%[fx:round(mean*w*h)]' info:
}
no_red()
{
    (($(red_pixels) == 0))
}
some_red()
{
    (($(red_pixels) > 0))
}
# No message box: the dialog is the only window captioned with the program's title (the link's
# tooltip may be up, the pointer resting on it).
no_message_box()
{
    [[ $(e2e_windows "$APP_PID" '^zov-oziror$') == "$main" ]]
}
# Gone from the process table: ended and waited for by the program.
reaped()
{
    [[ ! -e /proc/$opener ]]
}

case $mode in
fails)
    box=$(e2e_other_window "$APP_PID" '^zov-oziror$' "$main" "the warning box")
    e2e_expect_owner "$box" "$about" "the warning box"
    e2e_wait_focus "$box"
    e2e_key Return
    e2e_wait_gone "$box"
    e2e_viewable "$about" || e2e_fail "the about box closed with the warning"
    e2e_note "the failed opener gave the warning box, owned by the about box"
    ;;
succeeds)
    e2e_until "$E2E_TIMEOUT" reaped || e2e_fail "the program did not wait for its opener"
    # The result is handled as the program reaps the opener; a box would be up by now.
    sleep 0.5
    no_message_box || e2e_fail "a message box came: $(e2e_windows "$APP_PID" '^zov-oziror$')"
    ;;
stays)
    # While the opener works the box follows the pointer: off the link blue, on it red again.
    # shellcheck disable=SC2046
    xdotool mousemove --window "$about" $(at 10 52)
    e2e_until "$E2E_TIMEOUT" no_red || e2e_fail "the link stayed red with the pointer off it while the opener ran"
    # shellcheck disable=SC2046
    xdotool mousemove --window "$about" $(at 48 31)
    e2e_until "$E2E_TIMEOUT" some_red || e2e_fail "the link did not turn red under the pointer while the opener ran"
    # Past the few seconds after which a running opener counts as started.
    sleep 4
    no_message_box || e2e_fail "a message box came: $(e2e_windows "$APP_PID" '^zov-oziror$')"
    e2e_running "$opener" || e2e_fail "the opener was ended"
    ;;
esac

e2e_key Escape
e2e_wait_gone "$about"
e2e_wait_focus "$main"
e2e_key Escape
e2e_wait_exit "$APP_PID" 5 || e2e_fail "the program still runs 5s after Esc"
((APP_RC == 0)) || e2e_fail "the program ended with status $APP_RC: $(cat "$E2E_TMP/app.err")"
if [[ $mode == stays ]]; then
    e2e_running "$opener" || e2e_fail "the opener ended with the program"
    e2e_note "the program ended with status 0, its opener still running"
fi
echo "PASS: the opener ($mode) got $url and its result decided"
