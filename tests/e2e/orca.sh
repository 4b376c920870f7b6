#!/usr/bin/env bash
# The dialog as the Orca screen reader speaks it, on the virtual X server: the focus moved through
# the dialog with Tab, a conversion with Alt+T, then Orca's "where am I" (keypad Enter). Prints
# every line Orca spoke (its debug log's SPEECH OUTPUT lines) and checks that they name each
# control by its label and its group, and say the results.
#
# Needs Orca and speech-dispatcher (Debian packages orca, speech-dispatcher,
# speech-dispatcher-espeak-ng, which scripts/setup installs).
#
# Usage: tests/e2e/xserver.sh tests/e2e/orca.sh <zov-oziror> [LOG]
#   LOG keeps Orca's whole debug log.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/own_bus.sh" "$@"
source "$here/lib.sh"
e2e_require orca speech-dispatcher xdotool dbus-send script

exe=$1
log=${2:-$E2E_TMP/orca.log}

# Orca and speech-dispatcher read their settings from a home of their own. With no sound device,
# speech-dispatcher's default output never returns and Orca waits on it after its first sentence:
# its synthesizer speaks into libao's null device instead.
export HOME=$E2E_TMP/home XDG_CONFIG_HOME=$E2E_TMP/home/.config XDG_DATA_HOME=$E2E_TMP/home/.local/share
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME"
printf 'default_driver=null\n' >"$HOME/.libao"
printf 'AudioOutputMethod "libao"\n' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"

# Orca starts speech-dispatcher, which leaves its process id here: it is ended with the script too.
end_speech()
{
    local pidfile=$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid
    [[ -s $pidfile ]] && E2E_PIDS+=("$(cat "$pidfile")")
    e2e_cleanup
}
trap end_speech EXIT

dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
    || e2e_fail "no accessibility bus (package at-spi2-core)"
e2e_start app env TZ=Asia/Shanghai QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe"
main=$(e2e_main_window "$APP_PID")
e2e_wait_focus "$main"
# Orca runs once per user on the machine: it will not start beside another, and `--replace` would
# kill the other, another test run's as well (a container's too, where it shares the process table).
# Its turn comes when no other runs.
other_orca() { pgrep -u "$(id -u)" -x orca >/dev/null; }
e2e_until 120 eval '! other_orca' || e2e_fail "another Orca of this user runs on this machine: $(pgrep -a -u "$(id -u)" -x orca)"
# Orca writes its debug log through Python's file buffer, a block at a time, unless the file is a
# terminal: it runs on one, whose output `script` copies into the log as it comes.
script -qfec "orca --debug-file /dev/tty" "$log" >/dev/null 2>&1 &
E2E_PIDS+=($!)

# What Orca spoke, a sentence a line (its log adds the voice after each), without a sentence's last
# full stop, which Orca 48 leaves out after a group's or window's name and Orca 43 writes.
spoken() { tr -d '\r' <"$log" | sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)' \{0,1\}{.*\$/\1/p" | sed 's/\.$//'; }
# Orca says a role as AT-SPI names it: "push button" in AT-SPI 2.46, "button" in 2.56.
button=$(/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi
print(Atspi.role_get_name(Atspi.Role.PUSH_BUTTON))') || e2e_fail "no AT-SPI role names (gir1.2-atspi-2.0)"
# said TEXT...: waits until Orca has spoken each TEXT (a whole sentence, as logged) since the last
# mark; the next wait starts after the last of them. Orca's first words can take half a minute on a
# loaded machine.
mark=0
said()
{
    local text line
    for text in "$@"; do
        _said() { line=$(spoken | tail -n +$((mark + 1)) | grep -nxF "$text" | head -n1 | cut -d: -f1) && [[ -n $line ]]; }
        e2e_until 60 _said || {
            spoken >&2
            echo "(the end of Orca's log:)" >&2
            tr -d '\r' <"$log" | tail -n 15 | cut -c1-300 >&2
            e2e_fail "Orca did not say '$text'"
        }
        mark=$((mark + line))
    done
}

# Orca's own greeting, then the dialog and the group and box that has the focus. Each box is said by
# its label once ("时间戳 text", never "时间戳 反向转换 时间戳 text"), its group as the focus enters it.
said "zov-oziror dialog" "待转换时间 panel" "年 text"
for expected in 月 日 时 分 秒; do
    e2e_key Tab
    said "$expected text"
done
e2e_key Tab
said "反向转换 panel" "时间戳 text"
e2e_key Tab
said "转换(T) $button"
e2e_key Tab
said "转换结果 panel" "时间戳 text"

# Alt+T: the results become the focused box's description. Orca takes the change up for the box it
# is on (Orca 43 logs the box as "[text | 时间戳]", Orca 48 as "[text: '时间戳']"), but Qt 6.4 sends the
# changed object in place of the new text, which Orca then cannot say ("bad content sent to
# speak()"); its "where am I" reads the description there.
e2e_key alt+t
e2e_until 30 grep -qE "object:property-change:accessible-description for \[text(: '| \| )时间戳" "$log" \
    || e2e_fail "Orca got no description change from the timestamp box"
converted=$mark
e2e_key KP_Enter
said "1293811200"
# The results, said since Alt+T: as they came (Orca 48 on Qt 6.8, which then may leave them out of
# its "where am I") or by "where am I".
mark=$converted
said "转换结果 时间戳 1293811200，转换结果 对应时间 2011-01-01 00:00:00，反向转换 对应时间 1970-01-01 08:00:00"

echo "Orca said:"
spoken
grep -o "SPEECH: bad content sent to speak(): .*" "$log" | sed 's/^/(not said) /' || true
echo "PASS: Orca named each control by its label and group, and read the results"
