# shellcheck shell=bash disable=SC2034,SC2317  # it sets results for its callers and calls helpers through e2e_until
# Shared by the scripts that run a desktop's own search against the installed search service:
# sourced after lib.sh, not run. The build tree goes into a scratch prefix that the desktop and a
# session bus of the script's own search; the session's zone is Asia/Shanghai, its home private.
#
# Every process started here or by the buses (the search service among them) is ended when the
# sourcing script ends, however it ends.

SEARCH_PYTHON=/usr/bin/python3 # Debian's own, which has python3-gi
SEARCH_CALLS=$(dirname "${BASH_SOURCE[0]}")/dbus_calls.py
SEARCH_QUERY=1293811200
# Its rows, in their order: the local time (the answer), the UTC time, ISO 8601 with the offset;
# and the zone its descriptions name.
SEARCH_ROWS=('2011-01-01 00:00:00' '2010-12-31 16:00:00' '2011-01-01T00:00:00+08:00')
SEARCH_ZONE=Asia/Shanghai
# E2E_SEARCH_IN_ZONE=1: the timestamp followed by a zone's Chinese name, answered in New York
# (the rows as Python's zoneinfo gives them).
if [[ ${E2E_SEARCH_IN_ZONE:-0} == 1 ]]; then
    SEARCH_QUERY='1293811200 纽约'
    SEARCH_ROWS=('2010-12-31 11:00:00' '2010-12-31 16:00:00' '2010-12-31T11:00:00-05:00')
    SEARCH_ZONE=America/New_York
fi
SEARCH_ANSWER=${SEARCH_ROWS[0]}
SEARCH_PATH=/org/example/zov_oziror/SearchProvider
SEARCH_NAME=org.example.zov_oziror.SearchProvider
E2E_TIMEOUT=60 # a desktop starting on a loaded machine, the service started by activation

# The activated service is whatever the build tree holds; under the sanitizers, allocations inside
# system libraries need full stacks to be told apart (see scripts/lsan-suppressions.txt).
[[ -z ${ASAN_OPTIONS:-} ]] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0

# search_stop PID: ends PID and reaps it, whatever its status; bash's word on a process that ends
# on a signal is kept out of the log (the headless GNOME Shell answers SIGTERM with a segmentation
# fault of its own, whatever it has done).
search_stop()
{
    e2e_running "$1" || return 0
    kill "$1" 2>/dev/null || true
    {
        e2e_until 10 eval '! e2e_running '"$1" || kill -KILL "$1" || true
        wait "$1" || true
    } 2>/dev/null
}

# The processes connected to the session bus of the script's own: the bus starts services detached
# from itself (the search service among them), so they are found there.
_search_bus_peers()
{
    [[ -n ${SEARCH_SESSION_BUS:-} ]] || return 0
    local name
    _search_ask()
    {
        dbus-send --bus="$SEARCH_SESSION_BUS" --print-reply=literal --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus "org.freedesktop.DBus.$1" "${@:2}" 2>/dev/null
    }
    # A name gone since the list (the asking dbus-send's own among them) gives no process.
    for name in $(_search_ask ListNames | grep -oE ':[0-9]+\.[0-9]+'); do
        _search_ask GetConnectionUnixProcessID "string:$name" | awk '$1 == "uint32" && $2 != '"$$"' { print $2 }' || true
    done
}

# Ends the desktop (SEARCH_DESKTOP_PID), then what the session bus started, then the rest in the
# reverse order of their start.
search_end()
{
    [[ -z ${SEARCH_DESKTOP_PID:-} ]] || search_stop "$SEARCH_DESKTOP_PID"
    local pid started=("${E2E_PIDS[@]}") ended=()
    # shellcheck disable=SC2207  # process ids, one a line
    ended=($(_search_bus_peers))
    _search_descendants()
    {
        local child
        for child in $(pgrep -P "$1"); do
            _search_descendants "$child"
            ended+=("$child")
        done
    }
    for pid in "${started[@]}"; do
        _search_descendants "$pid"
    done
    for ((pid = ${#started[@]} - 1; pid >= 0; pid--)); do
        ended+=("${started[pid]}")
    done
    E2E_PIDS=("${ended[@]}")
    e2e_cleanup
}
trap search_end EXIT

# search_install BUILD FILE...: installs the build tree into a scratch prefix, checks that FILEs
# (relative to it) are there, and points the session at it.
search_install()
{
    local prefix=$E2E_TMP/prefix file
    cmake --install "$1" --prefix "$prefix" >"$E2E_TMP/install.out" 2>&1 \
        || e2e_fail "cmake --install failed:"$'\n'"$(cat "$E2E_TMP/install.out")"
    shift
    for file in share/dbus-1/services/$SEARCH_NAME.service share/applications/zov-oziror.desktop "$@"; do
        [[ -f $prefix/$file ]] || e2e_fail "the installation lacks $file"
    done
    # Desktops list a program's search only when its desktop file names a program on PATH.
    export PATH=$prefix/bin:$PATH
    export XDG_DATA_DIRS=$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
    export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/config XDG_DATA_HOME=$E2E_TMP/home/data \
        XDG_CACHE_HOME=$E2E_TMP/home/cache XDG_STATE_HOME=$E2E_TMP/home/state
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
    # The session's zone, which reaches the desktop and every service the bus starts.
    export TZ=Asia/Shanghai
    unset DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
}

# search_bus NAME OPTION...: a dbus-daemon of the script's own; exports its address as NAME.
search_bus()
{
    local name=$1 file=$E2E_TMP/$1.address
    shift
    e2e_start "$name" dbus-daemon --nofork --print-address=3 "$@" 3>"$file"
    e2e_until "$E2E_TIMEOUT" test -s "$file" || e2e_fail "the $name bus did not start: $(cat "$E2E_TMP/$name.err")"
    export "$name=$(head -n1 "$file")"
}

# search_session_bus: the session bus, which reads its service directories from XDG_DATA_DIRS (the
# scratch prefix's first), and a dbus-monitor on it whose log is the evidence.
search_session_bus()
{
    search_bus DBUS_SESSION_BUS_ADDRESS --session
    SEARCH_SESSION_BUS=$DBUS_SESSION_BUS_ADDRESS
    e2e_start monitor dbus-monitor --session --binary
    SEARCH_MONITOR=$E2E_TMP/monitor.out
}

# The calls to the service's object so far, one a line with its reply (see dbus_calls.py).
search_calls()
{
    "$SEARCH_PYTHON" "$SEARCH_CALLS" "$SEARCH_MONITOR" "$SEARCH_PATH"
}

# search_wait_answer MEMBER WHAT: waits until a call MEMBER got the answer's text back; CALLS is
# the conversation then. WHAT says, on a failure, what else to show.
search_wait_answer()
{
    local member=$1
    _search_answered()
    {
        # The answer's text in the log at all, before the log is read call by call.
        grep -qaF "$SEARCH_ANSWER" "$SEARCH_MONITOR" && search_calls | grep -q "^$member .*$SEARCH_ANSWER"
    }
    e2e_until "$E2E_TIMEOUT" _search_answered \
        || e2e_fail "no $member answered \"$SEARCH_ANSWER\" within ${E2E_TIMEOUT}s; the calls:"$'\n'"$(search_calls)"$'\n'"$2"
    CALLS=$(search_calls)
    e2e_note "the calls to the service:"$'\n'"$CALLS"
}

# The service did not run before the desktop asked: the bus started it from the installed files.
search_expect_activated()
{
    local log=$E2E_TMP/DBUS_SESSION_BUS_ADDRESS.err
    grep -qF "Successfully activated service '$SEARCH_NAME'" "$log" \
        || e2e_fail "the session bus did not start the service by activation:"$'\n'"$(grep -F zov_oziror "$log")"
}
