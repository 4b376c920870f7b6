#!/usr/bin/env bash
# The search service as KDE's KRunner uses it: the real krunner on the virtual X server that
# tests/e2e/xserver.sh gives this script, with the build tree installed into a scratch prefix
# (tests/e2e/search_session.sh), a timestamp typed into its search box from outside, krunner seen
# calling the runner (started by D-Bus activation) and getting the local time back, and the rows it
# then drew read as a screen reader reads them. With a second argument, also writes the picture of
# krunner's window showing the answer to that file.
#
# Usage: krunner_search.sh <build tree> [screenshot.png]   (E2E_SEARCH_IN_ZONE=1: a query with a zone)
#   (tests/e2e/xserver.sh tests/e2e/krunner_search.sh build docs/krunner-search.png)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/search_session.sh"
e2e_require cmake krunner plasmawindowed dbus-daemon dbus-monitor dbus-send xdotool import compare convert

build=$1
shot=${2:-}

search_install "$build" share/krunner/dbusplugins/org.example.zov_oziror.krunner.desktop
search_session_bus
# Plasma's clipboard service, which a Run hands the value to: Plasma 5 and 6 serve it from their
# clipboard applet (Plasma 6 has no program of its own for it), here in a window of its own.
e2e_start klipper plasmawindowed org.kde.plasma.clipboard
klipper_up()
{
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.klipper 2>/dev/null | grep 'boolean true' >/dev/null
}
e2e_until "$E2E_TIMEOUT" klipper_up || e2e_fail "klipper did not take its name on the bus: $(tail -n 20 "$E2E_TMP/klipper.err")"

# Qt's AT-SPI bridge on, to read what krunner drew.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 e2e_start krunner krunner
SEARCH_DESKTOP_PID=$APP_PID
krunner_state()
{
    e2e_running "$SEARCH_DESKTOP_PID" || echo "krunner has ended: "
    tail -n 20 "$E2E_TMP/krunner.err"
}
krunner_up()
{
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.krunner 2>/dev/null | grep -q 'boolean true'
}
e2e_until "$E2E_TIMEOUT" krunner_up || e2e_fail "krunner did not take its name on the bus: $(krunner_state)"
# What the desktop's shortcut (Alt+Space) does: show krunner's box, which takes the focus.
dbus-send --session --print-reply --dest=org.kde.krunner /App org.kde.krunner.App.display >/dev/null \
    || e2e_fail "krunner did not show its box: $(krunner_state)"
window=""
krunner_shown()
{
    window=$(e2e_windows "$SEARCH_DESKTOP_PID" '^KRunner$' | head -n1)
    [[ -n $window ]]
}
e2e_until "$E2E_TIMEOUT" krunner_shown || e2e_fail "no window of krunner within ${E2E_TIMEOUT}s: $(krunner_state)"
e2e_wait_focus "$window"
enter_query()
{
    if [[ $SEARCH_QUERY =~ ^[[:print:]]+$ && $SEARCH_QUERY != *[^[:ascii:]]* ]]; then
        e2e_note "krunner shows its box; typing $SEARCH_QUERY into it"
        e2e_type "$SEARCH_QUERY"
    else
        # Chinese comes through an input method, which the virtual X server has none of: the text is
        # handed to krunner as a launcher hands it a query (its App.query), which fills its box.
        e2e_note "krunner shows its box; handing it $SEARCH_QUERY"
        dbus-send --session --print-reply --dest=org.kde.krunner /App org.kde.krunner.App.query \
            "string:$SEARCH_QUERY" >/dev/null || e2e_fail "krunner did not take the query: $(krunner_state)"
    fi
}
enter_query
search_wait_answer Match "$(krunner_state)"

# What krunner drew: its box holds the whole query and its list the three rows, only those, in their
# order, as a screen reader reads them. Enter runs the list's first row: pressed before the whole
# query's rows are drawn, it would run another text's row, or none. Rows another runner adds in a
# category of its own are left out: the calculator's, for one, says "aborted" when the machine is
# busy.
table=""
krunner_drew()
{
    table=$("$SEARCH_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/atspi.py" table "$SEARCH_DESKTOP_PID") || return 1
    grep -E "^ *text \| [^|]* \| $SEARCH_QUERY \| .*\| focused" <<<"$table" >/dev/null || return 1
    [[ $(sed -E '/in category zov-oziror \|/b; /in category /d' <<<"$table" \
        | grep -oE '^ *list item \| [^|]+ \|' | sed -E 's/^ *list item \| (.*) \|$/\1/') \
        == "$(printf '%s\n' "${SEARCH_ROWS[@]}")" ]]
}
e2e_until "$E2E_TIMEOUT" krunner_drew \
    || e2e_fail "krunner did not show $SEARCH_QUERY in its box with the rows ${SEARCH_ROWS[*]} within ${E2E_TIMEOUT}s:"$'\n'"$table"

# krunner matches the text of some keystrokes, each in a thread of its own: the question about an
# earlier text can reach the runner after the whole query's, and krunner drops its answer. The
# whole query's question got the three rows, the first carrying the local time as its text, the
# zone in its subtext and the program's icon.
whole=$(grep -F "Match ('$SEARCH_QUERY',) -> " <<<"$CALLS" | tail -n1)
[[ $whole == "Match ('$SEARCH_QUERY',) -> ([('local:$SEARCH_QUERY', '$SEARCH_ANSWER', 'zov-oziror', "*"$SEARCH_ZONE"* ]] \
    || e2e_fail "the match for '$SEARCH_QUERY' did not answer \"$SEARCH_ANSWER\" in $SEARCH_ZONE first: $whole"
[[ $(grep -o "'zov-oziror', [0-9]*, " <<<"$whole" | wc -l) == 3 ]] || e2e_fail "krunner did not get three rows: $whole"
search_expect_activated

if [[ -n $shot ]]; then
    e2e_shot "$window" "$E2E_TMP/krunner.png"
    convert "$E2E_TMP/krunner.png" -strip "$shot"
    e2e_note "wrote $shot"
fi

# The installed program, once the service has started it.
program_running()
{
    pgrep -fx "$E2E_TMP/prefix/bin/zov-oziror" >/dev/null
}
# How long after krunner's Run a program the service starts must be seen running: the second action
# below proves it long enough, the first is watched over the same.
open_window=15

# Enter runs the first row: its value goes to Klipper, and no program opens.
e2e_key Return
copied()
{
    [[ $(dbus-send --session --print-reply=literal --dest=org.kde.klipper /klipper \
        org.kde.klipper.klipper.getClipboardContents 2>/dev/null | sed 's/^ *//') == "$SEARCH_ANSWER" ]]
}
e2e_until "$E2E_TIMEOUT" copied || e2e_fail "Klipper does not hold \"$SEARCH_ANSWER\" after Run; the calls:"$'\n'"$(search_calls)"
# (krunner asks for no reply to Run.)
search_calls | grep -E "^Run \('local:$SEARCH_QUERY', ''\) " >/dev/null \
    || e2e_fail "krunner did not run the first row; the calls:"$'\n'"$(search_calls)"
! e2e_until "$open_window" program_running || e2e_fail "Run opened the program besides copying"
e2e_note "Run left \"$SEARCH_ANSWER\" in Klipper, and no program was running ${open_window}s after it"

# The row's second action, chosen as a screen reader chooses it (its button's Press action), opens
# the program: within the same time, which is what makes the watch above long enough.
dbus-send --session --print-reply --dest=org.kde.krunner /App org.kde.krunner.App.display >/dev/null \
    || e2e_fail "krunner did not show its box again: $(krunner_state)"
e2e_until "$E2E_TIMEOUT" krunner_shown || e2e_fail "no window of krunner the second time: $(krunner_state)"
krunner_drew || {
    # krunner keeps the last query for its next showing only where its settings say so.
    e2e_wait_focus "$window"
    e2e_key ctrl+a
    enter_query
    e2e_until "$E2E_TIMEOUT" krunner_drew \
        || e2e_fail "krunner did not show the rows of $SEARCH_QUERY the second time:"$'\n'"$table"
}
"$SEARCH_PYTHON" "$(dirname "${BASH_SOURCE[0]}")/atspi.py" press "$SEARCH_DESKTOP_PID" "打开 zov-oziror" \
    || e2e_fail "no action 打开 zov-oziror on krunner's rows to press:"$'\n'"$table"
opened_by_run()
{
    search_calls | grep -E "^Run \('[a-z]+:$SEARCH_QUERY', 'open'\) " >/dev/null
}
e2e_until "$E2E_TIMEOUT" opened_by_run || e2e_fail "krunner did not run the open action; the calls:"$'\n'"$(search_calls)"
started=$(date +%s%N)
e2e_until "$open_window" program_running || e2e_fail "the open action did not start the program within ${open_window}s"
e2e_note "the open action's program was running $((($(date +%s%N) - started) / 1000000)) ms after krunner's Run"
mapfile -t -O "${#E2E_PIDS[@]}" E2E_PIDS < <(pgrep -fx "$E2E_TMP/prefix/bin/zov-oziror")

# Every call krunner makes that asks for an answer gets one, and none an error: Teardown, at the end
# of each match session, included.
answered()
{
    search_calls | grep -E '^Teardown \(\) -> \(\)$' >/dev/null \
        && ! search_calls | grep -vE '^Run ' | grep -E ' -> \(no reply yet\)$' >/dev/null
}
e2e_until "$E2E_TIMEOUT" answered || e2e_fail "no Teardown answered, or a call waits for its answer:"$'\n'"$(search_calls)"
! search_calls | grep -E ' -> error ' || e2e_fail "calls answered with an error (above)"
e2e_note "the calls to the service:"$'\n'"$(search_calls | cut -c1-160)"

search_stop "$SEARCH_DESKTOP_PID"
echo "PASS: krunner asked the runner, which the bus started by activation, to match $SEARCH_QUERY, got its three rows back, \"$SEARCH_ANSWER\" in $SEARCH_ZONE first, and drew them; Enter ran the first, which left its value in Klipper and opened nothing within ${open_window}s, and the open action opened the program within that time (the rows as a screen reader reads them; their pixels are not compared)"
