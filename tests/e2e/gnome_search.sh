#!/usr/bin/env bash
# The search service as GNOME Shell uses it: a headless shell on a real seat, with the build tree
# installed into a scratch prefix that the shell and the session bus search, a timestamp typed into
# the overview's search from outside, and the shell seen calling the provider (D-Bus activation
# included) and getting the local time back. With a second argument, also writes the shell's
# picture of the overview showing the answer to that file (docs/gnome-search.png).
#
# Everything runs on buses of its own: a system bus with a stand-in logind (python3-dbusmock),
# which the shell needs for its seat, and a session bus that also carries the dbus-monitor whose
# log is the evidence. Settings go to a key file in a private directory, never to the user's.
#
# Usage: gnome_search.sh <build tree> [screenshot.png]
#   (the documentation's picture: tests/e2e/gnome_search.sh build docs/gnome-search.png)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_require cmake gnome-shell dbus-daemon dbus-monitor compare
python=/usr/bin/python3 # Debian's own, which has python3-gi and python3-dbusmock
helper=$(dirname "${BASH_SOURCE[0]}")/gnome_shell.py
"$python" -c 'import dbusmock' 2>/dev/null || e2e_fail "python3-dbusmock is missing (scripts/setup installs it)"

build=$1
shot=${2:-}
query=1293811200
answer='2011-01-01 00:00:00'
provider_path=/org/example/zov_oziror/SearchProvider
E2E_TIMEOUT=60 # a shell starting on a loaded machine, the service started by activation

# The activated service is whatever the build tree holds; under the sanitizers, allocations inside
# system libraries need full stacks to be told apart (see scripts/lsan-suppressions.txt).
[[ -z ${ASAN_OPTIONS:-} ]] || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0

# Headless, the shell answers SIGTERM with a segmentation fault of its own whatever it has done:
# its status says nothing about the test, and bash's word on it is kept out of the log.
stop_shell()
{
    [[ -n ${SHELL_PID:-} ]] || return 0
    kill "$SHELL_PID" 2>/dev/null || true
    {
        e2e_until 10 eval '! e2e_running '"$SHELL_PID" || kill -KILL "$SHELL_PID" || true
        wait "$SHELL_PID" || true
    } 2>/dev/null
    SHELL_PID=""
}

# Ends the shell, then what the buses started (the search service among them), then the rest in
# the reverse order of their start.
end_session()
{
    stop_shell
    local pid started=("${E2E_PIDS[@]}") ended=()
    descendants()
    {
        local child
        for child in $(pgrep -P "$1"); do
            descendants "$child"
            ended+=("$child")
        done
    }
    for pid in "${started[@]}"; do
        descendants "$pid"
    done
    for ((pid = ${#started[@]} - 1; pid >= 0; pid--)); do
        ended+=("${started[pid]}")
    done
    E2E_PIDS=("${ended[@]}")
    e2e_cleanup
}
trap end_session EXIT

prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.out" 2>&1 \
    || e2e_fail "cmake --install failed:"$'\n'"$(cat "$E2E_TMP/install.out")"

for file in share/gnome-shell/search-providers/org.example.zov_oziror.search-provider.ini \
            share/dbus-1/services/org.example.zov_oziror.SearchProvider.service share/applications/zov-oziror.desktop; do
    [[ -f $prefix/$file ]] || e2e_fail "the installation lacks $file"
done
# The shell lists a provider only when its desktop file names a program on PATH.
export PATH=$prefix/bin:$PATH
export XDG_DATA_DIRS=$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/config XDG_DATA_HOME=$E2E_TMP/home/data \
    XDG_CACHE_HOME=$E2E_TMP/home/cache XDG_STATE_HOME=$E2E_TMP/home/state
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
# Banners off: run as root, the shell greets with a notice that would cover the results.
export GSETTINGS_BACKEND=keyfile
printf '[org/gnome/desktop/notifications]\nshow-banners=false\n' >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
# The session's zone, which reaches the shell and every service the bus starts.
export TZ=Asia/Shanghai
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
export XDG_SESSION_TYPE=wayland

# start_bus NAME OPTION...: a dbus-daemon of this script's own; exports its address as NAME.
start_bus()
{
    local name=$1 file=$E2E_TMP/$1.address
    shift
    e2e_start "$name" dbus-daemon --nofork --print-address=3 "$@" 3>"$file"
    e2e_until "$E2E_TIMEOUT" test -s "$file" || e2e_fail "the $name bus did not start: $(cat "$E2E_TMP/$name.err")"
    export "$name=$(head -n1 "$file")"
}

cat >"$E2E_TMP/system.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=$E2E_TMP</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
start_bus DBUS_SYSTEM_BUS_ADDRESS --config-file="$E2E_TMP/system.conf"
e2e_start logind "$python" -m dbusmock --system --template logind
logind_up()
{
    dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.login1 2>/dev/null | grep -q 'boolean true'
}
e2e_until "$E2E_TIMEOUT" logind_up \
    || e2e_fail "the stand-in logind did not start: $(cat "$E2E_TMP/logind.err")"

# The session bus reads its service directories from XDG_DATA_DIRS, the scratch prefix's first.
start_bus DBUS_SESSION_BUS_ADDRESS --session
e2e_start monitor dbus-monitor --session --binary
monitor=$E2E_TMP/monitor.out

e2e_start shell gnome-shell --wayland --headless --no-x11 --virtual-monitor 1024x700 --wayland-display "zov-gnome-$$"
SHELL_PID=$APP_PID
shell_state()
{
    e2e_running "$SHELL_PID" || echo "the shell has ended: "
    tail -n 20 "$E2E_TMP/shell.err"
}
"$python" "$helper" ready "$E2E_TIMEOUT" || e2e_fail "$(shell_state)"
e2e_note "the shell shows its overview; typing $query into its search"
"$python" "$helper" type "$query" || e2e_fail "typing failed: $(shell_state)"

conversation()
{
    "$python" "$helper" calls "$monitor" "$provider_path"
}
answered()
{
    # The answer's text in the log at all, before the log is read call by call.
    grep -qaF "$answer" "$monitor" && conversation | grep -qF "GetResultMetas"
}
e2e_until "$E2E_TIMEOUT" answered \
    || e2e_fail "the shell got no answer \"$answer\" from the provider within ${E2E_TIMEOUT}s; its calls:"$'\n'"$(conversation)"$'\n'"$(shell_state)"
calls=$(conversation)
e2e_note "the shell's calls to the provider:"$'\n'"$calls"

# The shell asks on every keystroke: the last question is about the whole query, and it found one
# result; the metas it then asked for carry the local time, described with the session's zone.
last=$(grep -E '^Get(Initial|Subsearch)ResultSet ' <<<"$calls" | tail -n1)
grep -qE "\['$query'\],?\) -> \(\['[^']+'\],\)\$" <<<"$last" \
    || e2e_fail "the last search was not for ['$query'] or did not find exactly one result: $last"
metas=$(grep '^GetResultMetas ' <<<"$calls" | tail -n1)
for part in "'name': <'$answer'>" "Asia/Shanghai" "$query" "'gicon'"; do
    [[ $metas == *"$part"* ]] || e2e_fail "the result's metas lack $part: $metas"
done

# The service did not run before the shell asked: the bus started it from the installed files.
grep -qF "Successfully activated service 'org.example.zov_oziror.SearchProvider'" "$E2E_TMP/DBUS_SESSION_BUS_ADDRESS.err" \
    || e2e_fail "the session bus did not start the service by activation:"$'\n'"$(grep -F zov_oziror "$E2E_TMP/DBUS_SESSION_BUS_ADDRESS.err")"

if [[ -n $shot ]]; then
    "$python" "$helper" shot "$E2E_TMP/overview.png" "$E2E_TIMEOUT" || e2e_fail "no picture of the overview"
    convert "$E2E_TMP/overview.png" -strip "$shot"
    e2e_note "wrote $shot"
fi

stop_shell
echo "PASS: GNOME Shell found the provider, started it through the bus and showed \"$answer\" for $query"
