#!/usr/bin/env bash
# The application title, which captions the framework's message boxes, is the executable's file
# name as found on disk at run time, without its directory and without the part from its last dot.
#
# Usage: title.sh <zov-oziror>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo

exe=$1

# file name on disk | expected title
cases=(
    "Foo.bin|Foo"
    "a.b.bin|a.b"
)
for row in "${cases[@]}"; do
    file=${row%%|*}
    title=${row#*|}
    dir=$E2E_TMP/${file}.dir
    mkdir "$dir"
    cp "$exe" "$dir/$file"

    e2e_start "$file" env TZ=CST-8 "$dir/$file"
    main=$(e2e_main_window "$APP_PID")
    e2e_wait_focus "$main"

    # The focus starts in the year box with its text selected: clear it and convert, so that the
    # exchange reports the empty box in the framework's message box.
    e2e_key BackSpace alt+t
    box=$(e2e_other_window "$APP_PID" '.*' "$main" "the integer message box of $file")
    name=$(xdotool getwindowname "$box")
    [[ $name == "$title" ]] || e2e_fail "$file: message box captioned '$name', expected '$title'"
    xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")\$" \
        || e2e_fail "$file: message box not owned by the dialog: $(xprop -id "$box" WM_TRANSIENT_FOR)"
    e2e_wait_focus "$box"

    e2e_key Return # its OK button has the focus
    e2e_wait_gone "$box"
    e2e_wait_focus "$main"

    e2e_key Escape
    e2e_wait_exit "$APP_PID" 5 || e2e_fail "$file: the process still runs 5s after Esc"
    echo "PASS: $file has the title $title"
done
