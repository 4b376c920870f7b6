#!/usr/bin/env bash
# Under a window manager that keeps Alt+Space for its own window menu (openbox with its stock key
# bindings, as GNOME and KDE do): the program's own menu from the desktop's context-menu keys, its
# entries chosen through AT-SPI as a screen reader chooses them, and a result text copied to the
# clipboard that other programs read.
#
# Usage: window_manager.sh <zov-oziror>
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/own_bus.sh" "$@"
source "$here/lib.sh"
e2e_require xdotool xprop xwininfo xclip dbus-send /usr/bin/python3
atspi() { /usr/bin/python3 "$here/atspi.py" "$@"; }

exe=$1
about_item='关于 Velkor(A)...'
close_item=$'关闭(C)\tAlt+F4'

e2e_start_openbox
# The accessibility bus first: Qt looks for it as the program starts.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
    || e2e_fail "no accessibility bus (package at-spi2-core)"
e2e_start app env TZ=CST-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"

only_the_dialog()
{
    [[ $(e2e_windows "$APP_PID" '.*') == "$main" ]]
}

# openbox's own menu: a shown top-level window of the pop-up menu type without the class that Qt
# gives each window of the program.
openbox_menu_open()
{
    local id
    for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        e2e_viewable "$id" || continue
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU || continue
        xprop -id "$id" WM_CLASS 2>/dev/null | grep -q 'not found' && return 0
    done
    return 1
}

# Alt+Space is openbox's: its window menu opens, nothing of the program's. That menu holds the
# keyboard, so the Esc that closes it never reaches the dialog (which Esc would end).
! openbox_menu_open || e2e_fail "an openbox menu is open before Alt+Space"
e2e_key alt+space
e2e_until "$E2E_TIMEOUT" openbox_menu_open || {
    e2e_wm_alive
    e2e_fail "Alt+Space did not open openbox's window menu (focus on $(xdotool getwindowfocus 2>&1);" \
        "$(xprop -root _NET_ACTIVE_WINDOW 2>&1)); openbox said: $(_e2e_openbox_said)"
}
only_the_dialog || e2e_fail "Alt+Space opened a window of the program under openbox: $(e2e_windows "$APP_PID" '.*')"
e2e_key Escape
e2e_until "$E2E_TIMEOUT" eval '! openbox_menu_open' || e2e_fail "Esc did not close openbox's window menu"
e2e_wait_focus "$main"
# Keys after that Esc reach the year box (it holds 2011 at start); the Esc, had it come too, first.
e2e_copy_expect 2011 || {
    e2e_running "$APP_PID" || e2e_fail "Esc after Alt+Space ended the program"
    e2e_fail "after openbox's menu closed, the year box copied '$E2E_CLIPBOARD', not 2011"
}
e2e_running "$APP_PID" || e2e_fail "Esc after Alt+Space ended the program"

# menu_expect WHAT ITEM XDOTOOL...: the xdotool command opens a menu, which Down enters once it is
# shown; its items are read over AT-SPI into MENU_ITEMS; the item whose name begins with ITEM (empty:
# none) is chosen with its Press action.
menu_expect()
{
    local what=$1 item=$2
    shift 2
    MENU_ITEMS=$(atspi menu "$APP_PID" "$item" xdotool "$@") \
        || e2e_fail "$what: no menu, or no item '$item' in it:"$'\n'"$MENU_ITEMS"
    e2e_note "$what: $(tr '\n\t' '| ' <<<"$MENU_ITEMS")"
}

# On the convert button, which has no menu of its own, the Menu key and Shift+F10 open the own
# menu; its about entry, pressed through AT-SPI, opens the about box.
e2e_key Tab Tab Tab Tab Tab Tab Tab # year -> month -> ... -> reverse timestamp -> button
for keys in Menu shift+F10; do
    menu_expect "$keys on the button" "$about_item" key "$keys"
    grep -qx "$close_item" <<<"$MENU_ITEMS" || e2e_fail "$keys on the button: not the own menu"
    about=$(e2e_other_window "$APP_PID" '^关于$' "$main" "the about box (pressed through AT-SPI after $keys)")
    e2e_wait_focus "$about"
    e2e_key Escape
    e2e_wait_gone "$about"
    e2e_wait_focus "$main"
done

# In an edit box the same keys open the box's own Chinese menu.
e2e_key Tab Tab # button -> timestamp -> year
for keys in Menu shift+F10; do
    menu_expect "$keys in the year box" "" key "$keys"
    grep -q '^粘贴' <<<"$MENU_ITEMS" || e2e_fail "$keys in the year box: not the edit menu"
    ! grep -qx "$about_item" <<<"$MENU_ITEMS" || e2e_fail "$keys in the year box: the own menu"
    e2e_key Escape
    e2e_until "$E2E_TIMEOUT" only_the_dialog || e2e_fail "the year box's menu did not close"
done

# The results, copied and read back from outside the program: the time text dragged over with the
# mouse and copied with Ctrl+C; the reverse text through its own menu, 全选 then 复制.
e2e_key alt+t
converted()
{
    atspi table "$APP_PID" "dialog zov-oziror" | grep '^ *label | 对应时间 | 2011-01-01 00:00:00 |' >/dev/null
}
e2e_until "$E2E_TIMEOUT" converted || e2e_fail "Alt+T did not convert"
read -r x y w h < <(atspi extents "$APP_PID" "转换结果/对应时间")
xdotool mousemove $((x + 1)) $((y + h / 2)) mousedown 1 mousemove $((x + w - 2)) $((y + h / 2)) mouseup 1
e2e_key ctrl+c
e2e_clipboard_expect "2011-01-01 00:00:00" \
    || e2e_fail "after dragging over the time text and Ctrl+C the clipboard holds '$E2E_CLIPBOARD'"

read -r x y w h < <(atspi extents "$APP_PID" "反向转换/对应时间")
: >"$E2E_TMP/empty"
xclip -selection clipboard "$E2E_TMP/empty"
for item in 全选 复制; do
    menu_expect "a right click on the reverse text, then $item" "$item" mousemove $((x + 2)) $((y + h / 2)) click 3
    ! grep -qx "$about_item" <<<"$MENU_ITEMS" || e2e_fail "a right click on the reverse text: the own menu"
    e2e_until "$E2E_TIMEOUT" only_the_dialog || e2e_fail "the reverse text's menu stayed open after $item"
done
e2e_clipboard_expect "1970-01-01 08:00:00" \
    || e2e_fail "after 全选 and 复制 on the reverse text the clipboard holds '$E2E_CLIPBOARD'"

# A right click beside the results, on the dialog's background, still opens the own menu; and its
# Close entry, pressed through AT-SPI, ends the program.
read -r x y w h < <(atspi extents "$APP_PID" "label 对应时间")
menu_expect "a right click on a label" "$close_item" mousemove $((x + 2)) $((y + h / 2)) click 3
e2e_wait_exit "$APP_PID" "$E2E_TIMEOUT" || e2e_fail "the program still runs ${E2E_TIMEOUT}s after 关闭 was pressed through AT-SPI"
[[ $APP_RC -eq 0 ]] || e2e_fail "the program ended with status $APP_RC"
echo "PASS: the own menu from Menu and Shift+F10 under openbox, its entries pressed over AT-SPI, both results copied"
