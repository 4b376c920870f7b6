#!/usr/bin/env bash
# The about box's link under a window manager, with a stand-in for the desktop's opener first on
# PATH: the opener gets the address, its own result decides, and the about box answers the pointer
# while the opener works. The program is started as a terminal's shell starts a command: in a
# process group of its own, Ctrl+C and hang-up at their defaults.
#
# Usage: link.sh <zov-oziror> <opener> <start> <bell_watch helper>, the opener being one of
#   fails     ends as xdg-open does without a browser (3): the warning sound and the warning box,
#             owned by the about box
#   succeeds  ends at once with success: no sound, no box
#   stays     runs on, as openers that wait for their browser do: the about box follows the
#             pointer meanwhile; no sound and no box come, the opener runs in a session of its own,
#             and neither the about box's end nor Ctrl+C in the program's terminal ends it
# and the start one of
#   terminal         as said above
#   sigchld-ignored  the same with SIGCHLD ignored, as some launchers hand it on to what they start
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo import convert perl

exe=$1
mode=$2
start=$3
bell_watch=${4:-}
url=https://example.org/zov-oziror

[[ -x $bell_watch ]] || e2e_fail "no bell_watch helper: '$bell_watch' (tests/CMakeLists.txt builds it)"
case $start in
terminal) child_signal=DEFAULT ;;
sigchld-ignored) child_signal=IGNORE ;;
*) e2e_fail "unknown start: $start" ;;
esac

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
# Every bell rung on the X server from here on, one line each.
"$bell_watch" >"$E2E_TMP/bell.out" 2>"$E2E_TMP/bell.err" &
E2E_PIDS+=("$!")
e2e_until "$E2E_TIMEOUT" grep -qx ready "$E2E_TMP/bell.out" || e2e_fail "the bell watch did not start: $(cat "$E2E_TMP/bell.err")"
bells()
{
    grep -cx bell "$E2E_TMP/bell.out" || true
}
rang()
{
    (($(bells) > 0))
}

# A background command of a script starts with Ctrl+C ignored; a terminal's shell gives each command
# its defaults and a process group of its own, which Ctrl+C and a closed terminal signal as a whole.
# perl (Debian's perl-base) makes that start and execs the program in place, keeping its process id.
# shellcheck disable=SC2016  # perl's variables
launch=(perl -MPOSIX -e 'POSIX::setpgid(0, 0) or die "setpgid: $!\n"; $SIG{INT} = $SIG{HUP} = "DEFAULT";
    $SIG{CHLD} = shift; exec { $ARGV[0] } @ARGV or die "exec: $!\n"' -- "$child_signal")
e2e_start app "${launch[@]}" env TZ=CST-8 PATH="$opener_dir:$PATH" "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"
e2e_note "the program runs as process $APP_PID, SIGCHLD $child_signal"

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
# The link follows the pointer, off it blue and on it red: the program has handled pointer events
# sent from here on, and the about box takes them, which it would not under a message box.
follows_the_pointer()
{
    # shellcheck disable=SC2046
    xdotool mousemove --window "$about" $(at 10 52)
    e2e_until "$E2E_TIMEOUT" no_red || e2e_fail "the link stayed red with the pointer off it $1"
    # shellcheck disable=SC2046
    xdotool mousemove --window "$about" $(at 48 31)
    e2e_until "$E2E_TIMEOUT" some_red || e2e_fail "the link did not turn red under the pointer $1"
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
# "PROCESS_GROUP SESSION" of process PID.
group_and_session()
{
    local stat
    stat=$(cat "/proc/$1/stat") || e2e_fail "process $1 has ended"
    stat=${stat##*) }
    read -r _ _ group session _ <<<"$stat"
    echo "$group $session"
}

case $mode in
fails)
    box=$(e2e_other_window "$APP_PID" '^zov-oziror$' "$main" "the warning box")
    e2e_expect_owner "$box" "$about" "the warning box"
    e2e_until "$E2E_TIMEOUT" rang || e2e_fail "the warning box came without the warning sound"
    e2e_wait_focus "$box"
    e2e_key Return
    e2e_wait_gone "$box"
    e2e_viewable "$about" || e2e_fail "the about box closed with the warning"
    e2e_note "the failed opener gave the warning sound and the warning box, owned by the about box"
    ;;
succeeds)
    # The program reaps its opener and takes its result in one step: once the opener is reaped and
    # the about box has handled the pointer after that, a box or a sound for it would have come.
    e2e_until "$E2E_TIMEOUT" reaped || e2e_fail "the program did not wait for its opener"
    follows_the_pointer "after the opener ended"
    no_message_box || e2e_fail "a message box came: $(e2e_windows "$APP_PID" '^zov-oziror$' | tr '\n' ' ')(the dialog is $main; the program's windows: $(e2e_describe_windows "$APP_PID"))"
    (($(bells) == 0)) || e2e_fail "the program rang the bell for an opener that succeeded"
    ;;
stays)
    follows_the_pointer "while the opener ran"
    no_message_box || e2e_fail "a message box came: $(e2e_windows "$APP_PID" '^zov-oziror$' | tr '\n' ' ')(the dialog is $main; the program's windows: $(e2e_describe_windows "$APP_PID"))"
    (($(bells) == 0)) || e2e_fail "the program rang the bell while the opener ran"
    read -r group session <<<"$(group_and_session "$opener")"
    ((group == opener && session == opener)) \
        || e2e_fail "the opener $opener runs in process group $group, session $session, not in a session of its own (the program: $(group_and_session "$APP_PID"))"
    ;;
esac

e2e_key Escape
e2e_wait_gone "$about"
e2e_wait_focus "$main"
if [[ $mode == stays ]]; then
    e2e_running "$opener" || e2e_fail "the opener ended with the about box"
    # Ctrl+C in the program's terminal, then the terminal closed.
    kill -INT -- "-$APP_PID"
    e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the program still runs ${E2E_TIMEOUT}s after Ctrl+C"
    ((APP_RC == 128 + $(kill -l INT))) || e2e_fail "the program ended with status $APP_RC, not by Ctrl+C: $(cat "$E2E_TMP/app.err")"
    kill -HUP -- "-$APP_PID" 2>/dev/null || true
    e2e_running "$opener" || e2e_fail "the opener ended with the program's process group"
    e2e_note "Ctrl+C ended the program, its opener still running"
else
    e2e_key Escape
    e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the program still runs ${E2E_TIMEOUT}s after Esc"
    ((APP_RC == 0)) || e2e_fail "the program ended with status $APP_RC: $(cat "$E2E_TMP/app.err")"
fi
echo "PASS: the opener ($mode, the program started with SIGCHLD $child_signal) got $url and its result decided"
