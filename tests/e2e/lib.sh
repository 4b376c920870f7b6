# shellcheck shell=bash disable=SC2034,SC2317  # it sets results for its callers and calls helpers through e2e_until
# Shared by the scripts that drive zov-oziror on a real X server: sourced, not run.
#
# Every wait here is bounded (E2E_TIMEOUT seconds unless a caller says otherwise), and every
# program started with e2e_start is killed when the sourcing script ends, however it ends.

# Long enough for a sanitizer build on a loaded two-core machine: a wait ends when its event comes.
E2E_TIMEOUT=${E2E_TIMEOUT:-30}

e2e_fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

e2e_note()
{
    echo "-- $*"
}

e2e_require()
{
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/setup installs it)"
    done
}

# Window names are UTF-8, and xdotool and xprop give them in the locale's character set: with none
# set (a fresh system's root shell, LANG unset) "关于" reads as question marks and matches nothing.
# A desktop session is UTF-8 whatever its language; so are the scripts and what they start.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/zov-e2e.XXXXXX")
E2E_PIDS=()

# A desktop session gives each user a private runtime directory (mode 0700); without one Qt says so
# on stderr, which would hide whether the program itself is silent. The sockets of the compositors,
# the accessibility bus and the scripts' own buses go there: right under /tmp, whatever TMPDIR is,
# as a Unix socket's path holds at most 107 bytes.
E2E_RUNTIME=$(mktemp -d /tmp/zov-run.XXXXXX)
export XDG_RUNTIME_DIR=$E2E_RUNTIME

# These scripts drive the program on the X server that xserver.sh gives them, whatever platform the
# caller's shell names (a developer running the offscreen suites by hand often exports one).
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# True while PID runs; a process that has ended but is not yet reaped does not count.
e2e_running()
{
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat%% *} != Z ]]
}

e2e_cleanup()
{
    local pid tries
    for pid in "${E2E_PIDS[@]}"; do
        e2e_running "$pid" || continue
        kill "$pid" 2>/dev/null || true
        for ((tries = 0; tries < 20; tries++)); do
            e2e_running "$pid" || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$E2E_TMP" "$E2E_RUNTIME"
}
trap e2e_cleanup EXIT

# e2e_until SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; false
# when it has not succeeded within SECONDS.
e2e_until()
{
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.1
    done
}

# e2e_start NAME COMMAND...: starts COMMAND in the background, its output in $E2E_TMP/NAME.out and
# NAME.err; APP_PID is its process id (use `env VAR=value program` so that it is the program's).
e2e_start()
{
    local name=$1
    shift
    "$@" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
}

# e2e_wait_exit PID SECONDS: waits for PID to end and reaps it; APP_RC is its exit status.
e2e_wait_exit()
{
    e2e_until "$2" eval '! e2e_running '"$1" || return 1
    APP_RC=0
    wait "$1" || APP_RC=$?
}

# The visible windows of process PID (of any process when PID is empty) whose name matches the
# regular expression NAME, one id a line. xdotool ends on an X error (BadWindow), printing nothing,
# when any window it walks past is destroyed meanwhile (a tooltip hiding, a menu closing): that is
# no answer, so it is asked again. So is an X server it cannot reach ("Error: Can't open display"),
# where it ends as it does when no window matches. False when no answer came.
e2e_windows()
{
    local ids err=$E2E_TMP/search.err tries owner=()
    [[ -z $1 ]] || owner=(--pid "$1")
    for ((tries = 0; tries < 50; tries++)); do
        ids=$(xdotool search --all --onlyvisible "${owner[@]}" --name "$2" 2>"$err") || true
        if ! grep -qi 'error' "$err"; then
            [[ -z $ids ]] || echo "$ids"
            return 0
        fi
    done
    echo "xdotool search ended on an error $tries times in a row: $(cat "$err")" >&2
    return 1
}

# e2e_describe_windows PID: for failure messages, each visible window of PID with its name, type and
# owner, one a line.
e2e_describe_windows()
{
    local id
    for id in $(e2e_windows "$1" '.*'); do
        echo "$id: $(xprop -id "$id" WM_NAME _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR 2>&1 | tr '\n' ';')"
    done
}

# e2e_main_window PID: waits for the program's dialog "zov-oziror" to be mapped; prints its id.
e2e_main_window()
{
    local ids=""
    _e2e_find_main()
    {
        ids=$(e2e_windows "$1" '^zov-oziror$')
        [[ -n $ids ]]
    }
    e2e_until "$E2E_TIMEOUT" _e2e_find_main "$1" \
        || e2e_fail "no window \"zov-oziror\" of process $1 was mapped within ${E2E_TIMEOUT}s"
    [[ $(wc -l <<<"$ids") -eq 1 ]] || e2e_fail "more than one window \"zov-oziror\" at start: $ids"
    # Under a window manager, the window once managed: openbox frames windows only after it has
    # grabbed its key bindings, which a test may be about to press.
    if [[ -n ${WM_PID:-} ]]; then
        e2e_until "$E2E_TIMEOUT" e2e_framed "$ids" \
            || e2e_fail "the window manager did not frame window $ids within ${E2E_TIMEOUT}s ($(e2e_x_state))"
    fi
    echo "$ids"
}

# e2e_other_window PID NAME EXCLUDED_ID [WHAT]: waits for a visible window of PID named NAME (a
# regular expression) other than EXCLUDED_ID; prints its id. WHAT names it in a failure.
e2e_other_window()
{
    local pid=$1 name=$2 excluded=$3 what=${4:-"a second window named $2"} found=""
    _e2e_find_other()
    {
        found=$(e2e_windows "$pid" "$name" | grep -vx "$excluded" | head -n1)
        [[ -n $found ]]
    }
    e2e_until "$E2E_TIMEOUT" _e2e_find_other \
        || e2e_fail "$what did not appear within ${E2E_TIMEOUT}s"
    echo "$found"
}

e2e_framed()
{
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '
}

e2e_viewable()
{
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# e2e_wait_gone ID: waits until window ID is unmapped or destroyed.
e2e_wait_gone()
{
    e2e_until "$E2E_TIMEOUT" eval '! e2e_viewable '"$1" || e2e_fail "window $1 is still shown after ${E2E_TIMEOUT}s"
}

e2e_has_focus()
{
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] || return 1
    # Under a window manager, once it too holds the window active: its key bindings (openbox's
    # Alt+Space menu) act on that window, and it draws that title bar in the active colours.
    [[ -z ${WM_PID:-} ]] || xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -qi " $(printf '0x%x' "$1")\$"
}

# e2e_wait_focus ID: waits until window ID holds the keyboard focus. A bare X server has no window
# manager to hand it around: the program itself focuses a window it shows, and a message box's
# owner when the box closes.
e2e_wait_focus()
{
    e2e_until "$E2E_TIMEOUT" e2e_has_focus "$1" \
        || e2e_fail "window $1 did not get the keyboard focus (focus is on $(xdotool getwindowfocus 2>&1); $(xprop -root _NET_ACTIVE_WINDOW 2>&1))"
}

e2e_key()
{
    xdotool key --delay 40 "$@"
}

e2e_type()
{
    xdotool type --delay 40 "$1"
}

# e2e_clipboard_expect TEXT: waits until the clipboard holds TEXT; fails, leaving what it held in
# E2E_CLIPBOARD.
e2e_clipboard_expect()
{
    local expected=$1
    E2E_CLIPBOARD=""
    _e2e_clipboard_is()
    {
        E2E_CLIPBOARD=$(timeout "$E2E_TIMEOUT" xclip -o -selection clipboard 2>/dev/null) || E2E_CLIPBOARD="(nothing)"
        [[ $E2E_CLIPBOARD == "$expected" ]]
    }
    e2e_until "$E2E_TIMEOUT" _e2e_clipboard_is
}

# e2e_copy_expect TEXT: copies the focused box (Ctrl+A, Ctrl+C) and waits until the clipboard holds
# TEXT; fails showing what it held instead.
e2e_copy_expect()
{
    e2e_key ctrl+a ctrl+c
    e2e_clipboard_expect "$1"
}

# e2e_expect_owner BOX OWNER WHAT: fails unless window BOX is transient for (owned by) OWNER.
e2e_expect_owner()
{
    xprop -id "$1" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$2")\$" \
        || e2e_fail "$3 is not owned by window $2: $(xprop -id "$1" WM_TRANSIENT_FOR)"
}

# e2e_shot ID FILE: a PNG of window ID once its picture has settled, so that a window caught before
# its first paint is not taken for its look. Settled: two shots in a row differ in no more pixels
# than a blinking text cursor covers. Silent: import rings the bell for each shot otherwise, and a
# test may be listening for the program's.
e2e_shot()
{
    local id=$1 file=$2 previous=$E2E_TMP/previous-shot.png changed
    _e2e_settled()
    {
        import -silent -window "$id" "png:$file" 2>/dev/null || return 1
        if [[ -f $previous ]]; then
            changed=$(compare -metric AE "$previous" "$file" null: 2>&1) || true
            [[ $changed =~ ^[0-9]+$ ]] && ((changed <= 64)) && return 0
        fi
        cp "$file" "$previous"
        return 1
    }
    rm -f "$previous"
    e2e_until "$E2E_TIMEOUT" _e2e_settled || e2e_fail "the picture of window $id did not settle"
    rm -f "$previous"
}

# e2e_pixel FILE X Y: the colour at X,Y as RRGGBB.
e2e_pixel()
{
    local hex
    hex=$(convert "$1" -format "%[hex:p{$2,$3}]" info:) || e2e_fail "cannot read pixel $2,$3 of $1"
    echo "${hex:0:6}"
}

# e2e_size ID: "WIDTH HEIGHT" of window ID.
e2e_size()
{
    xwininfo -id "$1" | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w, h }'
}

# For failure messages: whether the X server answers, and who else is connected to it.
e2e_x_state()
{
    if xdpyinfo >/dev/null 2>&1; then
        echo "X server $DISPLAY answers; clients: $(xlsclients 2>/dev/null | awk '{ print $2 }' | tr '\n' ' ')"
    else
        echo "X server $DISPLAY does not answer"
    fi
}

e2e_wm_running()
{
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# e2e_start_openbox: starts openbox with its stock, system-wide configuration (Alt+Space opens its
# own window menu, as on GNOME and KDE) and waits until it has loaded its theme, which it does once
# it manages the screen and has grabbed its key bindings. WM_PID is its id.
#
# The X server must run with -noreset (tests/e2e/xserver.sh): without it, the server resets when its
# last client leaves, and a client still setting up its connection at that moment (openbox, while
# the xprop below comes and goes) loses it: "Failed to open the display", about one start in thirty.
e2e_start_openbox()
{
    e2e_require openbox xprop
    mkdir -p "$E2E_TMP/wm-config"
    XDG_CONFIG_HOME=$E2E_TMP/wm-config openbox --config-file /etc/xdg/openbox/rc.xml \
        >"$E2E_TMP/openbox.out" 2>"$E2E_TMP/openbox.err" &
    WM_PID=$!
    E2E_PIDS+=("$WM_PID")
    # A loaded machine (CI runs two suites at once) can take openbox well over ten seconds.
    e2e_until 30 _e2e_openbox_started || e2e_fail "openbox did not start within 30s ($(e2e_x_state)): $(_e2e_openbox_said)"
    e2e_wm_alive
}

# True once openbox has loaded its theme (set on the root window after its configuration); true as
# well when it has ended, which its caller tells apart.
_e2e_openbox_started()
{
    e2e_running "$WM_PID" || return 0
    e2e_wm_running && xprop -root _OB_THEME 2>/dev/null | grep -q ' = '
}

# e2e_wm_alive: fails, saying so, when the window manager started above has ended.
e2e_wm_alive()
{
    e2e_running "$WM_PID" || e2e_fail "openbox has ended ($(e2e_x_state)): $(_e2e_openbox_said)"
}

# What openbox said: its messages go to stdout, its errors to stderr.
_e2e_openbox_said()
{
    cat "$E2E_TMP/openbox.out" "$E2E_TMP/openbox.err"
}
