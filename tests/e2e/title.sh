#!/usr/bin/env bash
# The application title, which captions the framework's message boxes, is the executable's file
# name as found on disk at run time, without its directory and without the part from its last dot.
# Started through a symbolic link, the executable is the link's target: the title and the directory
# of the style file are the target's, whatever the link is called and wherever it lies.
#
# Usage: title.sh <zov-oziror>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require xdotool xprop xwininfo import convert compare

exe=$1

# file name on disk | started as (empty: the file; else a symbolic link to it, in a directory of
# its own) | expected title
cases=(
    "Foo.bin||Foo"
    "a.b.bin||a.b"
    "Target.bin|elsewhere/Other.name|Target"
)
for row in "${cases[@]}"; do
    IFS='|' read -r file started title <<<"$row"
    dir=$E2E_TMP/${file}.dir
    mkdir "$dir"
    cp "$exe" "$dir/$file"
    # A style file beside the executable turns the dialog magenta; one beside the link, green.
    echo 'QDialog { background: rgb(255, 0, 255); }' >"$dir/zunda.style"
    command=$dir/$file
    if [[ -n $started ]]; then
        command=$E2E_TMP/$started
        mkdir -p "$(dirname "$command")"
        ln -s "$dir/$file" "$command"
        echo 'QDialog { background: rgb(0, 255, 0); }' >"$(dirname "$command")/zunda.style"
    fi

    e2e_start "$file" env TZ=CST-8 "$command"
    main=$(e2e_main_window "$APP_PID")
    e2e_wait_focus "$main"
    e2e_shot "$main" "$E2E_TMP/$file.png"
    background=$(e2e_pixel "$E2E_TMP/$file.png" 3 3)
    [[ $background == FF00FF ]] \
        || e2e_fail "$file started as ${command#"$E2E_TMP"/}: background $background, not the magenta of the style file beside $file"

    # The focus starts in the year box with its text selected: clear it and convert, so that the
    # exchange reports the empty box in the framework's message box.
    e2e_key BackSpace alt+t
    box=$(e2e_other_window "$APP_PID" '.*' "$main" "the integer message box of $file")
    name=$(xdotool getwindowname "$box")
    [[ $name == "$title" ]] || e2e_fail "$file: message box captioned '$name', expected '$title'"
    e2e_expect_owner "$box" "$main" "$file: the message box"
    e2e_wait_focus "$box"

    e2e_key Return # its OK button has the focus
    e2e_wait_gone "$box"
    e2e_wait_focus "$main"

    e2e_key Escape
    e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "$file: the process still runs ${E2E_TIMEOUT}s after Esc"
    echo "PASS: $file started as ${command#"$E2E_TMP"/} has the title $title and the style file beside $file"
done
