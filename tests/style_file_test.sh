#!/usr/bin/env bash
# Style files the skin kit cannot use: for each, a copy of the program with that "zunda.style"
# beside it starts, shows its dialog with the system's look, says nothing on stdout or stderr, and
# closes with Esc. Where a file would turn the dialog magenta if it were applied after all, the
# background is checked too. The 50 MB file must not be read whole: the bytes the process has read
# (/proc/PID/io) may exceed those of a run without a style file by a few megabytes at most.
# (A directory of that name is e2e/style.sh's case.) Run as root, the unreadable file's case drops
# root's power to read any file; a process that cannot fails, unless ZOV_ALLOW_SKIP=1 lets it leave
# the case out (and out of its PASS line).
#
# Usage: style_file_test.sh <zov-oziror>
set -euo pipefail
# shellcheck source=e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/lib.sh"
e2e_require xdotool xwininfo import convert compare setpriv

exe=$1
magenta_sheet='QDialog { background: rgb(255, 0, 255); }'

# The dialog's own background just inside its top left corner, as RRGGBB.
background()
{
    e2e_shot "$1" "$E2E_TMP/shot.png"
    e2e_pixel "$E2E_TMP/shot.png" 3 3
}

# run NAME [PREFIX...]: starts the copy in $E2E_TMP/NAME/ (through PREFIX, e.g. setpriv), checks
# that it shows its dialog and nothing else, notes its background in BACKGROUND and the bytes read
# so far in READ_BYTES, closes it with Esc, and checks that it said nothing.
run()
{
    local name=$1 main windows
    shift
    e2e_start "$name" "$@" env TZ=CST-8 "$E2E_TMP/$name/zov-oziror"
    main=$(e2e_main_window "$APP_PID")
    e2e_viewable "$main" || e2e_fail "$name: the dialog is not viewable"
    e2e_wait_focus "$main"
    BACKGROUND=$(background "$main")
    READ_BYTES=$(awk '/^rchar:/ { print $2 }' "/proc/$APP_PID/io")
    # The style file is read before any window exists: whatever it could bring up is up by now.
    windows=$(e2e_windows "$APP_PID" '.*')
    [[ $windows == "$main" ]] || e2e_fail "$name: windows shown besides the dialog $main:"$'\n'"$windows"
    e2e_key Escape
    e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "$name: the process still runs ${E2E_TIMEOUT}s after Esc"
    [[ ! -s $E2E_TMP/$name.out && ! -s $E2E_TMP/$name.err ]] \
        || e2e_fail "$name: the program wrote:"$'\n'"$(cat "$E2E_TMP/$name.out" "$E2E_TMP/$name.err")"
    e2e_note "$name: dialog shown, background $BACKGROUND, $READ_BYTES bytes read, nothing said"
}

# prepare NAME: a directory with a copy of the program; the style file is the caller's.
prepare()
{
    mkdir "$E2E_TMP/$1"
    cp "$exe" "$E2E_TMP/$1/zov-oziror"
    STYLE=$E2E_TMP/$1/zunda.style
}

prepare plain
run plain
plain_background=$BACKGROUND
plain_read=$READ_BYTES
[[ $plain_background != FF00FF ]] || e2e_fail "the unstyled dialog is already magenta"

# expect_plain_look NAME: the background is the one without a style file.
expect_plain_look()
{
    [[ $BACKGROUND == "$plain_background" ]] \
        || e2e_fail "$1: the background is $BACKGROUND, not the system's $plain_background"
}

prepare empty
: >"$STYLE"
run empty
expect_plain_look empty

prepare random-bytes
# Fixed bytes, the same on every run, that are neither text nor a style sheet.
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 4096; i++) printf "%c", int(rand() * 256) }' >"$STYLE"
run random-bytes
expect_plain_look random-bytes

prepare not-a-style-sheet
# Qt would print a parse warning on its own if the sheet were handed to it untried.
printf '%s\n' 'QDialog { background: rgb(255, 0, 255) ' 'this is not { a style sheet' >"$STYLE"
run not-a-style-sheet
expect_plain_look not-a-style-sheet

prepare fifty-megabytes
# A valid sheet followed by 50 MB of spaces: applied if it were read whole.
{ echo "$magenta_sheet"; head -c 50M /dev/zero | tr '\0' ' '; } >"$STYLE"
run fifty-megabytes
expect_plain_look fifty-megabytes
((READ_BYTES - plain_read < 8 * 1024 * 1024)) \
    || e2e_fail "fifty-megabytes: $((READ_BYTES - plain_read)) bytes more read than without a style file"

prepare unreadable
echo "$magenta_sheet" >"$STYLE"
chmod 000 "$STYLE"
# Root reads any file whatever its mode; without these two capabilities it cannot. Lowering the
# bounding set needs CAP_SETPCAP, which a container may have taken away.
unreadable_prefix=()
((EUID != 0)) || unreadable_prefix=(setpriv '--bounding-set=-dac_override,-dac_read_search' --)
checked="empty, random bytes, not a style sheet, 50 MB, unreadable"
if ((EUID == 0)) && ! "${unreadable_prefix[@]}" true 2>/dev/null; then
    [[ ${ZOV_ALLOW_SKIP:-} == 1 ]] \
        || e2e_fail "unreadable: running as root, and this process may not drop its file capabilities" \
                    "(setpriv --bounding-set needs CAP_SETPCAP; ZOV_ALLOW_SKIP=1 skips the case)"
    e2e_note "unreadable: skipped (ZOV_ALLOW_SKIP=1): running as root, and this process may not drop its file capabilities"
    checked="empty, random bytes, not a style sheet, 50 MB"
else
    ! "${unreadable_prefix[@]}" cat "$STYLE" >/dev/null 2>&1 \
        || e2e_fail "unreadable: the program would read the file all the same: the case would show nothing"
    run unreadable "${unreadable_prefix[@]}"
    expect_plain_look unreadable
fi

prepare fifo
# Opening a pipe nobody writes to would wait for ever: the dialog would never appear.
mkfifo "$STYLE"
run fifo
expect_plain_look fifo

prepare dangling-link
ln -s "$E2E_TMP/no-such-file.style" "$STYLE"
run dangling-link
expect_plain_look dangling-link

echo "PASS: $checked, a FIFO and a dangling link: the dialog shows with the system's look ($plain_background) and nothing is said"
