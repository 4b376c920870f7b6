#!/usr/bin/env bash
# The search service as GNOME Shell uses it: a headless shell on a real seat, with the build tree
# installed into a scratch prefix (tests/e2e/search_session.sh), a timestamp typed into the
# overview's search from outside, the shell seen calling the provider (started by D-Bus
# activation) and getting the local time back, and the rows it then drew read as a screen reader
# reads them. With a second argument, also writes the shell's picture of the overview showing the
# answer to that file; with a third, its picture answering a timestamp with a zone's Chinese name.
#
# The shell needs logind for its seat: a system bus of the script's own carries a stand-in
# (python3-dbusmock). Settings go to a key file in the private home, never to the user's.
#
# Usage: gnome_search.sh <build tree> [screenshot.png [zone-screenshot.png]]
#   (the documentation's pictures:
#    tests/e2e/gnome_search.sh build docs/gnome-search.png docs/gnome-search-zone.png)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/search_session.sh"
e2e_require cmake gnome-shell dbus-daemon dbus-monitor dbus-send compare convert
e2e_require dbus-update-activation-environment
helper=$(dirname "${BASH_SOURCE[0]}")/gnome_shell.py
"$SEARCH_PYTHON" -c 'import dbusmock' 2>/dev/null || e2e_fail "python3-dbusmock is missing (scripts/setup installs it)"

build=$1
shot=${2:-}
zone_shot=${3:-}

search_install "$build" share/gnome-shell/search-providers/org.example.zov_oziror.search-provider.ini
# Banners off: run as root, the shell greets with a notice that would cover the results. Run as
# anyone else, it may offer a tour instead, unless it has shown one. No key repeat: on a loaded
# machine a key's release can come late enough for the shell to type the key again.
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'SETTINGS'
[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/shell]
welcome-dialog-last-shown-version='999'

[org/gnome/desktop/peripherals/keyboard]
repeat=false
SETTINGS
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland

cat >"$E2E_TMP/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
search_bus DBUS_SYSTEM_BUS_ADDRESS --config-file="$E2E_TMP/system.conf"
e2e_start logind "$SEARCH_PYTHON" -m dbusmock --system --template logind
logind_up()
{
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 2>/dev/null | grep -q 'boolean true'
}
e2e_until "$E2E_TIMEOUT" logind_up || e2e_fail "the stand-in logind did not start: $(cat "$E2E_TMP/logind.err")"
search_session_bus

# The shell's input-method client makes this folder at start. GLib watches the configuration folder
# itself (for mimeapps.list), so a new entry there counts as a change of the installed applications,
# on which the shell reloads its search providers and destroys the rows it has drawn: under load,
# while the test types or presses a key on them. Made beforehand, it changes nothing later.
mkdir -p "$XDG_CONFIG_HOME/ibus/bus"
config_stamp=$(stat -c %y "$XDG_CONFIG_HOME")
e2e_start shell gnome-shell --wayland --headless --no-x11 --virtual-monitor 1024x700 --wayland-display "zov-gnome-$$"
SEARCH_DESKTOP_PID=$APP_PID
shell_state()
{
    e2e_running "$SEARCH_DESKTOP_PID" || echo "the shell has ended: "
    tail -n 20 "$E2E_TMP/shell.err"
}
# Typed into once it has started as a user sees it: its start-up animation over and its greeting
# given, which it logs.
started()
{
    grep -q 'GNOME Shell started at' "$E2E_TMP/shell.err"
}
"$SEARCH_PYTHON" "$helper" ready "$E2E_TIMEOUT" || e2e_fail "$(shell_state)"
e2e_until "$E2E_TIMEOUT" started || e2e_fail "the shell did not finish starting within ${E2E_TIMEOUT}s: $(shell_state)"
config_changed()
{
    [[ $(stat -c %y "$XDG_CONFIG_HOME") == "$config_stamp" ]] \
        || printf '\nthe configuration folder changed while the shell ran (its search providers reload): %s' \
            "$(ls -A "$XDG_CONFIG_HOME")"
}
# drawn QUERY ROW...: waits until the overview's box holds the whole QUERY and the provider's
# section shows the rows ROW..., only those, in that order. The shell rebuilds the rows with each
# keystroke's search and again when their metas come: a key pressed before they are drawn acts on
# rows being replaced (or on none).
drawn()
{
    "$SEARCH_PYTHON" "$helper" results zov-oziror "$1" "$E2E_TIMEOUT" "${@:2}" \
        || e2e_fail "the overview did not draw the rows of $1: $(shell_state)$(config_changed)"
}
# What gnome-session tells the bus once the shell runs, for what the bus starts (the service, and
# the program it opens): where the desktop is. And Qt's AT-SPI bridge on, to read the program's boxes.
dbus-update-activation-environment "WAYLAND_DISPLAY=zov-gnome-$$" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    || e2e_fail "the session bus took no activation environment"
e2e_note "the shell shows its overview; typing $SEARCH_QUERY into its search"
"$SEARCH_PYTHON" "$helper" type "$SEARCH_QUERY" || e2e_fail "typing failed: $(shell_state)"
search_wait_answer GetResultMetas "$(shell_state)"

# The shell asks on every keystroke: the last question is about the whole query, and it found the
# timestamp's three rows; the metas it then asked for carry the local time, described with the
# session's zone.
last=$(grep -E '^Get(Initial|Subsearch)ResultSet ' <<<"$CALLS" | tail -n1)
grep -qE "\['$SEARCH_QUERY'\],?\) -> \(\['local:$SEARCH_QUERY', 'utc:$SEARCH_QUERY', 'iso:$SEARCH_QUERY'\],\)\$" <<<"$last" \
    || e2e_fail "the last search was not for ['$SEARCH_QUERY'] or did not find its three rows: $last"
metas=$(grep '^GetResultMetas ' <<<"$CALLS" | tail -n1)
for part in "'name': <'$SEARCH_ANSWER'>" "Asia/Shanghai" "$SEARCH_QUERY" "'gicon'"; do
    [[ $metas == *"$part"* ]] || e2e_fail "the result's metas lack $part: $metas"
done
search_expect_activated
drawn "$SEARCH_QUERY" "${SEARCH_ROWS[@]}"

# A date-time with its own offset names its instant whatever the session's zone: the timestamp, the
# milliseconds and the session's local time, by GNU date's reading of the same text.
offset_query=2011-01-01T08:00:00+08:00
offset_instant=$(date -d "$offset_query" +%s)
"$SEARCH_PYTHON" "$helper" keys Escape || e2e_fail "pressing Escape failed: $(shell_state)"
e2e_note "typing $offset_query into the overview's search"
"$SEARCH_PYTHON" "$helper" type "$offset_query" || e2e_fail "typing failed: $(shell_state)"
drawn "$offset_query" "$offset_instant" "${offset_instant}000" "$(date -d "@$offset_instant" '+%F %T')"

# A zone's Chinese name after a timestamp: the local time there, by Python's zoneinfo for
# America/New_York (UTC-5 that winter). No key of the seat's keymap makes 纽约: it comes the way a
# user's paste does, through the session's clipboard, into the box the digits opened.
zone_query='1293811200 纽约'
"$SEARCH_PYTHON" "$helper" keys Escape || e2e_fail "pressing Escape failed: $(shell_state)"
e2e_note "typing $zone_query into the overview's search"
"$SEARCH_PYTHON" "$helper" type "$zone_query" || e2e_fail "typing failed: $(shell_state)"
drawn "$zone_query" '2010-12-31 11:00:00' '2010-12-31 16:00:00' '2010-12-31T11:00:00-05:00'
if [[ -n $zone_shot ]]; then
    "$SEARCH_PYTHON" "$helper" shot "$E2E_TMP/overview-zone.png" "$E2E_TIMEOUT" || e2e_fail "no picture of the overview"
    convert "$E2E_TMP/overview-zone.png" -strip "$zone_shot"
    e2e_note "wrote $zone_shot"
fi

# "now": the current time, between the clock read before the query and after its answer.
"$SEARCH_PYTHON" "$helper" keys Escape || e2e_fail "pressing Escape failed: $(shell_state)"
before=$(date +%s)
e2e_note "typing now into the overview's search"
"$SEARCH_PYTHON" "$helper" type now || e2e_fail "typing failed: $(shell_state)"
now_shown()
{
    search_calls | grep -E "^GetResultMetas \(\['s:@[0-9]+'" >/dev/null
}
e2e_until "$E2E_TIMEOUT" now_shown || e2e_fail "no metas for the current time; the calls:"$'\n'"$(search_calls)"
after=$(date +%s)
now=$(search_calls | grep -E "^GetResultMetas \(\['s:@" | tail -n1 | grep -oE "'id': <'s:@[0-9]+'>, 'name': <'[0-9]+'>" \
    | grep -oE "[0-9]+'>\$" | tr -dc 0-9)
((before <= now && now <= after)) || e2e_fail "now showed $now, not a time from $before to $after"
e2e_note "now showed the timestamp $now (the clock read $before before, $after after)"
# Enter acts on the first row drawn: the rows the metas named, the timestamp first.
mapfile -t now_rows < <(search_calls | grep -E "^GetResultMetas \(\['s:@" | tail -n1 | grep -oE "'name': <'[^']*'>" \
    | sed -E "s/^'name': <'(.*)'>\$/\1/")
[[ ${now_rows[0]:-} == "$now" && ${#now_rows[@]} == 3 ]] || e2e_fail "now's metas do not name three rows, $now first: ${now_rows[*]}"
drawn now "${now_rows[@]}"

if [[ -n $shot ]]; then
    "$SEARCH_PYTHON" "$helper" shot "$E2E_TMP/overview.png" "$E2E_TIMEOUT" || e2e_fail "no picture of the overview"
    convert "$E2E_TMP/overview.png" -strip "$shot"
    e2e_note "wrote $shot"
fi

# Enter activates the first row, the timestamp: the shell copies it (its clipboardText) and closes
# the overview; the service opens nothing.
"$SEARCH_PYTHON" "$helper" keys Return || e2e_fail "pressing Enter failed: $(shell_state)"
activated()
{
    search_calls | grep -E "^ActivateResult \('s:@[0-9]+'" >/dev/null
}
e2e_until "$E2E_TIMEOUT" activated || e2e_fail "the shell did not activate the row; the calls:"$'\n'"$(search_calls)"
# Closed, not closing: Super pressed while it closes would find it still shown.
"$SEARCH_PYTHON" "$helper" closed "$E2E_TIMEOUT" || e2e_fail "the overview stayed open after the activation: $(shell_state)"
# The row's id carries its instant in milliseconds: the copied value is its second.
copied=$(($(search_calls | grep -oE "^ActivateResult \('s:@[0-9]+'" | tail -n1 | tr -dc 0-9) / 1000))

# The program opened from the provider's icon (back in the overview, the same query, its rows drawn;
# the keyboard's way there: Shift+Tab to the last row, Left to the icon, once it has the focus
# Enter) gets the focus, as when it is started from the application grid: what the user types next
# goes into its first box, the year. Pasted there (Control+V), the session's clipboard shows what
# the activation copied.
"$SEARCH_PYTHON" "$helper" keys Super_L || e2e_fail "pressing Super failed: $(shell_state)"
"$SEARCH_PYTHON" "$helper" ready "$E2E_TIMEOUT" || e2e_fail "no overview again: $(shell_state)"
"$SEARCH_PYTHON" "$helper" type "$SEARCH_QUERY" || e2e_fail "typing failed: $(shell_state)"
drawn "$SEARCH_QUERY" "${SEARCH_ROWS[@]}"
client=$("$SEARCH_PYTHON" "$helper" open ISO_Left_Tab Left @zov-oziror Return zov-oziror "$E2E_TIMEOUT" "^V=$copied") \
    || e2e_fail "the program's window did not take the focus; the calls:"$'\n'"$(search_calls)"$'\n'"$(shell_state)"
search_calls | grep -E "^LaunchSearch \(\['$SEARCH_QUERY'\], [1-9][0-9]*\) -> \(\)" >/dev/null \
    || e2e_fail "the program was not opened by LaunchSearch with the time of the key press; the calls:"$'\n'"$(search_calls)"
program_pid()
{
    local proc
    for proc in /proc/[0-9]*; do
        [[ $(readlink "$proc/exe" 2>/dev/null) != "$E2E_TMP/prefix/bin/zov-oziror" ]] || echo "${proc#/proc/}"
    done
}
pid=$(program_pid)
[[ -n $pid ]] || e2e_fail "the focused window zov-oziror is not the program's"
E2E_PIDS+=("$pid")
year_pasted()
{
    # Read whole (not grep -q, which would leave the writer a broken pipe).
    "$SEARCH_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/atspi.py" table "$pid" | grep -E "^ *text \| 年 \| $copied \|" >/dev/null
}
e2e_until "$E2E_TIMEOUT" year_pasted || e2e_fail "the year box did not get $copied pasted:"$'\n'"$(
    "$SEARCH_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/atspi.py" table "$pid")"
e2e_note "the program's window took the focus (client type $client); the paste into its year box gave $copied"

search_stop "$SEARCH_DESKTOP_PID"
echo "PASS: GNOME Shell asked the provider, which the bus started by activation, for $SEARCH_QUERY, got its three rows back, \"$SEARCH_ANSWER\" in Asia/Shanghai first, and drew them; drew the three rows of $offset_query, its timestamp first; drew New York's rows of $zone_query; drew the three rows of now, the first of which Enter copied ($copied); and the provider's icon opened the program, which took the focus and got that value pasted (the rows as a screen reader reads them; their pixels are not compared)"
