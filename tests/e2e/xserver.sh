#!/usr/bin/env bash
# Runs COMMAND on a virtual X server of its own, which ends with it however it ends; the exit
# status is COMMAND's.
#
# The server chooses its display number itself (Xvfb -displayfd): it takes the first number whose
# sockets it can hold, the abstract one included, which every /tmp of the machine shares (a chroot or
# a container with a /tmp of its own). A number chosen beforehand from the lock files of one /tmp,
# as xvfb-run -a does, can be one that another run's server already answers on. Only COMMAND has
# the cookie that server asks for.
#
# -noreset: an X server resets when its last client leaves, and drops a connection that is still
# being set up at that moment; a tool that looks at the screen while the program or openbox
# connects would make that start fail now and then.
#
# Usage: xserver.sh COMMAND...
set -euo pipefail
(($# > 0)) || { echo "usage: $0 COMMAND..." >&2; exit 64; }
for tool in Xvfb xauth xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
# Under the sanitizers: a Qt program on the display talks to D-Bus from its start (Qt 6.8's portal
# question among others), and libdbus's allocations need full stacks to be told apart
# (scripts/lsan-suppressions.txt).
[[ -z ${ASAN_OPTIONS:-} || $ASAN_OPTIONS == *fast_unwind_on_malloc=0* ]] \
    || export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0

dir=$(mktemp -d "${TMPDIR:-/tmp}/zov-x.XXXXXX")
server=""
command_pid=""
# shellcheck disable=SC2317  # run by the traps below
end()
{
    local rc=$?
    trap - EXIT INT TERM HUP
    [[ -z $command_pid ]] || kill "$command_pid" 2>/dev/null || true
    if [[ -n $server ]]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$dir"
    exit "$rc"
}
trap end EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# The server reads every cookie of its file, whatever display an entry names; the clients find
# theirs by the number, known once the server has chosen it.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$dir/server-auth" "$dir/Xauthority"
xauth -q -f "$dir/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -noreset -nolisten tcp -auth "$dir/server-auth" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
server=$!
# The number comes once the server accepts connections; the pipe ends without one if it fails.
number=""
read -r -t 60 number <"$dir/display" || true
if [[ ! $number =~ ^[0-9]+$ ]]; then
    echo "FAIL: Xvfb gave no display number within 60s:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$number XAUTHORITY=$dir/Xauthority
xauth -q add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"

# xdotool types on the server's XTEST keyboard. The first key from it makes that device the source
# of the core keyboard, which changes the keyboard map under every client; openbox then takes its
# key bindings anew, and a binding pressed at that moment is lost: Alt+Space as a test's first key
# did not open openbox's window menu (about one run in 40; openbox logged the map change, then
# grabbed the pointer for the menu and let it go at once). A key that nobody acts on makes the
# change here, before any client connects.
xdotool key Shift_L || { echo "FAIL: xdotool cannot type on the new X server" >&2; exit 1; }

# In the background, so that a signal to this script ends the server at once; the command keeps
# this script's standard input.
"$@" <&0 &
command_pid=$!
rc=0
wait "$command_pid" || rc=$?
command_pid=""
exit "$rc"
