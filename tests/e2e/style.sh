#!/usr/bin/env bash
# A "zunda.style" beside the executable restyles the dialog; an entry of that name that cannot be
# used (here a directory) leaves the system's look, silently and without any other window.
#
# Usage: style.sh <zov-oziror>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xwininfo import convert compare

exe=$1

# run NAME: starts the copy in $E2E_TMP/NAME/, shoots its dialog into $E2E_TMP/NAME.png, checks that
# the dialog is its only window, closes it with Esc and checks that it said nothing.
run()
{
    local name=$1 main windows
    e2e_start "$name" env TZ=CST-8 "$E2E_TMP/$name/zov-oziror"
    main=$(e2e_main_window "$APP_PID")
    e2e_wait_focus "$main"
    e2e_shot "$main" "$E2E_TMP/$name.png"
    # The style file is read before any window exists: whatever it could bring up is up by now.
    windows=$(e2e_windows "$APP_PID" '.*')
    [[ $windows == "$main" ]] || e2e_fail "$name: windows shown besides the dialog $main:"$'\n'"$windows"
    read -r WIDTH HEIGHT < <(e2e_size "$main")
    e2e_key Escape
    e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "$name: the process still runs ${E2E_TIMEOUT}s after Esc"
    [[ ! -s $E2E_TMP/$name.out && ! -s $E2E_TMP/$name.err ]] \
        || e2e_fail "$name: the program wrote:"$'\n'"$(cat "$E2E_TMP/$name.out" "$E2E_TMP/$name.err")"
}

# The dialog's own background at two places: just inside the top left corner, and in the gap
# between the left-hand group boxes (x 7..149 dialog units) and the right-hand one (x 157..303).
background_pixels()
{
    local file=$E2E_TMP/$1.png
    echo "$(e2e_pixel "$file" 3 3) $(e2e_pixel "$file" $((WIDTH * 153 / 379)) $((HEIGHT * 90 / 183)))"
}

for name in plain styled directory; do
    mkdir "$E2E_TMP/$name"
    cp "$exe" "$E2E_TMP/$name/zov-oziror"
done
echo 'QDialog { background: rgb(255, 0, 255); }' >"$E2E_TMP/styled/zunda.style"
mkdir "$E2E_TMP/directory/zunda.style"

run plain
plain=$(background_pixels plain)
[[ $plain != *FF00FF* ]] || e2e_fail "the unstyled dialog is already magenta: $plain"

run styled
styled=$(background_pixels styled)
[[ $styled == "FF00FF FF00FF" ]] || e2e_fail "the style file did not turn the background magenta: $styled"

run directory
directory=$(background_pixels directory)
[[ $directory == "$plain" ]] || e2e_fail "with a directory zunda.style the background is $directory, not $plain"

echo "PASS: background $plain without a style, $styled with one, $directory with a directory"
