#!/usr/bin/python3
"""GNOME Shell driven from outside, for tests/e2e/gnome_search.sh (Debian's python3-gi; run with
Debian's own python3, which has it). Talks to the session bus of the environment.

  gnome_shell.py ready SECONDS      waits until the shell shows its overview and Mutter offers
                                    remote desktop sessions.
  gnome_shell.py closed SECONDS     waits until the overview has closed (its animation over).
  gnome_shell.py type TEXT          types TEXT, key by key, through a remote desktop session of
                                    Mutter's (a real seat: it reaches the overview's search entry).
                                    A run of characters beyond Latin-1 (Chinese), which no key of
                                    the seat's keymap makes, is pasted instead: offered on the
                                    session's clipboard, as a copy in another program would be,
                                    then Control+V.
  gnome_shell.py keys KEY...        presses the keys named (Tab, ISO_Left_Tab, Return, Escape,
                                    Super_L, arrows) the same way.
  gnome_shell.py results PROVIDER QUERY SECONDS ROW...
                                    waits until the overview's search box reads QUERY and the
                                    section of the search provider named PROVIDER shows the rows
                                    titled ROW..., those and no others, in that order, as the
                                    shell tells a screen reader (AT-SPI).
  gnome_shell.py look PROVIDER [why]
                                    prints that once, as JSON ("box", "rows", "focus": the name
                                    of what has the focus, or a row's title; with why, also
                                    "sections": each of the provider's, shown or not).
  gnome_shell.py open KEY... TITLE SECONDS TEXT
                                    presses the keys named (a KEY "@NAME" instead waits until
                                    the shell's keyboard focus is on the object named NAME),
                                    waits until the window with title TITLE has the focus, as
                                    the shell's introspection tells it, prints its client type
                                    (0 Wayland, 1 X11), and types TEXT (^V=VALUE: pastes until
                                    the focused box reads VALUE); all in one session.
  gnome_shell.py shot FILE SECONDS  writes the shell's picture of the whole screen to FILE once
                                    two pictures in a row are alike (a blinking text cursor aside).

Exit status 0 when done, 1 on a failure (said on stderr), 2 when a wait ran out.
"""

import json
import os
import subprocess
import sys
import time
import warnings

import gi

# libatspi marks its older names deprecated on every call; their output would hide the test's.
warnings.simplefilter("ignore", DeprecationWarning)
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

SHELL = "org.gnome.Shell"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
# The shell answers screenshot requests only from a few well-known names, and its window list only
# to the desktop portal's.
SCREENSHOT_NAME = "org.gnome.Screenshot"
INTROSPECT_NAME = "org.freedesktop.impl.portal.desktop.gnome"
KEYSYMS = {"Tab": 0xFF09, "ISO_Left_Tab": 0xFE20, "Left": 0xFF51, "Right": 0xFF53, "Up": 0xFF52, "Down": 0xFF54,
           "Return": 0xFF0D, "Escape": 0xFF1B, "Super_L": 0xFFEB}
CONTROL = 0xFFE3


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(connection, name, path, interface, method, args=None, reply=None):
    return connection.call_sync(name, path, interface, method, args,
                                GLib.VariantType(reply) if reply else None,
                                Gio.DBusCallFlags.NONE, 30000, None)


def has_owner(connection, name):
    return call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]


def overview_active(connection):
    """True from the overview's start of showing to its end of hiding; None before the shell runs."""
    try:
        return call(connection, SHELL, "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                    GLib.Variant("(ss)", (SHELL, "OverviewActive")), "(v)")[0]
    except GLib.Error:
        return None  # not there yet: the shell exports its objects after taking its name


def overview_shown(connection):
    return overview_active(connection) and has_owner(connection, REMOTE_DESKTOP)


def until(seconds, condition):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def ready(seconds):
    connection = bus()
    if not until(seconds, lambda: overview_shown(connection)):
        print(f"the shell showed no overview within {seconds}s", file=sys.stderr)
        return 2
    return 0


def closed(seconds):
    connection = bus()
    if not until(seconds, lambda: overview_active(connection) is False):
        print(f"the overview was still shown after {seconds}s", file=sys.stderr)
        return 2
    return 0


class Keyboard:
    """A remote desktop session of Mutter's: keys pressed through it come from a real seat. Starting
    and stopping one moves the focus about: a test that types into a window keeps one session."""

    def __init__(self, connection):
        self.connection = connection
        # The session lives as long as this connection does.
        self.session = call(connection, REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop",
                            REMOTE_DESKTOP, "CreateSession", None, "(o)")[0]
        call(connection, REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", "Start")
        self.clipboard = False

    def press(self, keysyms):
        for keysym in keysyms:
            for pressed in (True, False):
                call(self.connection, REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session",
                     "NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, pressed)))

    def type(self, text):
        # Latin-1 characters are their own keysyms; the rest would be 0x01000000 + their code
        # point, which a headless Mutter's keymap has no key for: those are pasted.
        start = 0
        while start < len(text):
            latin = ord(text[start]) < 0x100
            end = start
            while end < len(text) and (ord(text[end]) < 0x100) == latin:
                end += 1
            if latin:
                self.press(ord(c) for c in text[start:end])
            else:
                self.paste(text[start:end])
            start = end

    def paste(self, text):
        """Offers TEXT on the session's clipboard and presses Control+V; returns once the focused
        client has read it (Mutter asks this session for the bytes, signal by signal)."""
        interface = REMOTE_DESKTOP + ".Session"
        served = []

        def transfer(_connection, _sender, _path, _interface, _signal, parameters):
            serial = parameters.unpack()[1]
            reply, fds = self.connection.call_with_unix_fd_list_sync(
                REMOTE_DESKTOP, self.session, interface, "SelectionWrite", GLib.Variant("(u)", (serial,)),
                GLib.VariantType("(h)"), Gio.DBusCallFlags.NONE, 30000, None, None)
            fd = fds.get(reply[0])
            try:
                os.write(fd, text.encode())
            finally:
                os.close(fd)
            call(self.connection, REMOTE_DESKTOP, self.session, interface, "SelectionWriteDone",
                 GLib.Variant("(ub)", (serial, True)))
            served.append(serial)

        subscription = self.connection.signal_subscribe(
            REMOTE_DESKTOP, interface, "SelectionTransfer", self.session, None, Gio.DBusSignalFlags.NONE, transfer)
        try:
            if not self.clipboard:
                call(self.connection, REMOTE_DESKTOP, self.session, interface, "EnableClipboard",
                     GLib.Variant("(a{sv})", ({},)))
                self.clipboard = True
            mime_types = ["text/plain;charset=utf-8", "UTF8_STRING", "text/plain"]
            call(self.connection, REMOTE_DESKTOP, self.session, interface, "SetSelection",
                 GLib.Variant("(a{sv})", ({"mime-types": GLib.Variant("as", mime_types)},)))
            self.control("v")
            context = GLib.MainContext.default()

            def read():
                while context.iteration(False):
                    pass
                return served

            if not until(30, read):
                raise GLib.Error(f"nothing read the clipboard offered ({text!r}) within 30s")
        finally:
            self.connection.signal_unsubscribe(subscription)

    def control(self, letter):
        interface = REMOTE_DESKTOP + ".Session"
        for keysym, pressed in ((CONTROL, True), (ord(letter), True), (ord(letter), False), (CONTROL, False)):
            call(self.connection, REMOTE_DESKTOP, self.session, interface, "NotifyKeyboardKeysym",
                 GLib.Variant("(ub)", (keysym, pressed)))

    def stop(self):
        call(self.connection, REMOTE_DESKTOP, self.session, REMOTE_DESKTOP + ".Session", "Stop")


def text_of(node):
    # Through the interface's own function: AT-SPI 2.56's Accessible has a get_text of its own
    # (without arguments), which hides the interface's on the object.
    return Atspi.Text.get_text(node.get_text_iface(), 0, -1)


def focused_text(title):
    """The text of the object with the keyboard focus in the window TITLE, as AT-SPI tells it."""

    def search(node):
        if node is None:
            return None
        if node.get_state_set().contains(Atspi.StateType.FOCUSED) and node.get_text_iface() is not None:
            return text_of(node)
        for i in range(node.get_child_count()):
            found = search(node.get_child_at_index(i))
            if found is not None:
                return found
        return None

    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        for j in range(app.get_child_count() if app is not None else 0):
            window = app.get_child_at_index(j)
            if window is not None and window.get_name() == title:
                found = search(window)
                if found is not None:
                    return found
    return None


# The overview as a screen reader gets it. The shell draws a provider's section as its icon (a
# button named after the application) beside a box of rows; each row is a button whose first label
# is its title. Each search rebuilds the rows: a key pressed while that happens acts on rows
# being replaced, so a test waits here for the rows of its own query before it presses one.

def shell_matches(states, roles=()):
    """The shell's objects in all STATES and of any of ROLES (any role if none)."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "gnome-shell":
            rule = Atspi.MatchRule.new(Atspi.StateSet.new(list(states)), Atspi.CollectionMatchType.ALL, {},
                                       Atspi.CollectionMatchType.ALL, list(roles), Atspi.CollectionMatchType.ANY,
                                       [], Atspi.CollectionMatchType.ALL, False)
            return app.get_collection_iface().get_matches(rule, Atspi.CollectionSortOrder.CANONICAL, 0, True)
    return []


def title(node):
    """A row's title: the name of its first label, depth first."""
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role() == Atspi.Role.LABEL:
            return child.get_name()
        found = title(child)
        if found is not None:
            return found
    return None


def search_box():
    """The text in the overview's search box: None when it is not shown."""
    for box in shell_matches([Atspi.StateType.SHOWING, Atspi.StateType.EDITABLE], [Atspi.Role.TEXT]):
        return text_of(box)
    return None


def provider_rows(provider):
    """The titles of the rows shown in the section of the provider named PROVIDER, in their order:
    None when the section is not shown."""
    for icon in shell_matches([Atspi.StateType.SHOWING], [Atspi.Role.PUSH_BUTTON]):
        if icon.get_name() != provider:
            continue
        rows = icon.get_parent().get_child_at_index(1)
        return [title(rows.get_child_at_index(i)) for i in range(rows.get_child_count())
                if rows.get_child_at_index(i).get_state_set().contains(Atspi.StateType.SHOWING)]
    return None


def states(node):
    return [name for name in ("visible", "showing", "focused")
            if node.get_state_set().contains(getattr(Atspi.StateType, name.upper()))]


def provider_sections(provider):
    """For a failure: each button named PROVIDER, shown or not, with its states, its section's, and
    its rows' titles and states."""
    found = []
    for icon in shell_matches([], [Atspi.Role.PUSH_BUTTON]):
        if icon.get_name() != provider:
            continue
        section, rows = icon.get_parent(), icon.get_parent().get_child_at_index(1)
        found.append({"icon": states(icon), "section": states(section),
                      "rows": [(title(rows.get_child_at_index(i)), states(rows.get_child_at_index(i)))
                               for i in range(rows.get_child_count())]})
    return found


def shell_focus():
    """What has the shell's keyboard focus: its name, or a row's title. That is the innermost object
    in the focused state: GNOME Shell 48 also puts its stage, which holds every other, in that state."""
    focused = shell_matches([Atspi.StateType.FOCUSED])
    for node in focused:
        if any(other != node and node in ancestors(other) for other in focused):
            continue
        return node.get_name() or title(node) or node.get_role().value_nick
    return None


def ancestors(node):
    found = []
    parent = node.get_parent()
    while parent is not None:
        found.append(parent)
        parent = parent.get_parent()
    return found


def look(provider, why=False):
    """What a screen reader reads of the overview now, as JSON: the search box's text, the rows of
    PROVIDER's section, what has the focus; and with WHY, every section of PROVIDER's."""
    def read(what):
        try:
            return what()
        except (GLib.Error, AttributeError) as error:  # an object gone while it was read
            return f"(unreadable: {error})"

    seen = {"box": read(search_box), "rows": read(lambda: provider_rows(provider)) if provider else None,
            "focus": read(shell_focus)}
    if why:
        seen["sections"] = read(lambda: provider_sections(provider))
    print(json.dumps(seen, ensure_ascii=False))
    return 0


def looked(provider, seconds, *why):
    """A look from a process of its own. libatspi keeps what it has read of an object and updates it
    only from the events it dispatches, which a wait (no main loop) never does; and told to keep
    nothing, it answers those events with calls of its own from inside a call, and hangs."""
    try:
        done = subprocess.run([sys.executable, os.path.abspath(__file__), "look", provider, *why],
                              capture_output=True, text=True, timeout=seconds)
        return json.loads(done.stdout)
    except (subprocess.TimeoutExpired, ValueError) as error:
        return {"box": None, "rows": None, "focus": None, "error": str(error)}


def results(provider, query, seconds, rows):
    seen = {}

    def shown():
        seen.update(looked(provider, seconds))
        return seen["box"] == query and seen["rows"] == rows

    if not until(seconds, shown):
        print(f"within {seconds}s the search box read {seen['box']!r} and {provider!r} showed the rows "
              f"{seen['rows']!r}, not {query!r} and {rows!r}{seen.get('error', '')}; its sections: "
              f"{looked(provider, seconds, 'why').get('sections')}", file=sys.stderr)
        return 2
    return 0


def type_text(text):
    keyboard = Keyboard(bus())
    keyboard.type(text)
    keyboard.stop()
    return 0


def known(keys):
    if any(name not in KEYSYMS for name in keys):
        print(f"keys known: {', '.join(KEYSYMS)}", file=sys.stderr)
        return False
    return True


def press_keys(keys):
    if not known(keys):
        return 1
    keyboard = Keyboard(bus())
    keyboard.press(KEYSYMS[name] for name in keys)
    keyboard.stop()
    return 0


def open_and_type(keys, title, seconds, text):
    """Presses the keys named, waits until the window TITLE has the focus, and types TEXT: all
    through one session. TEXT "^V=VALUE" pastes instead (Control+A, Control+V) until the focused box
    reads VALUE: a Wayland client learns what the clipboard holds only once it has the focus, so
    a paste that comes first finds it empty."""
    if not known([key for key in keys if not key.startswith("@")]):
        return 1
    connection = bus()
    keyboard = Keyboard(connection)
    status = 0
    for key in keys:
        if not key.startswith("@"):
            keyboard.press([KEYSYMS[key]])
            continue
        seen = {}

        def there():
            seen.update(looked("", seconds))
            return seen["focus"] == key[1:]

        if not until(seconds, there):
            print(f"the shell's focus was on {seen['focus']!r}, not {key[1:]!r}, within {seconds}s", file=sys.stderr)
            status = 2
            break
    if status == 0:
        status = focused(connection, title, seconds)
    if status == 0 and text.startswith("^V="):
        def pasted():
            keyboard.control("a")
            keyboard.control("v")
            return until(1, lambda: focused_text(title) == text[3:])
        if not until(seconds, pasted):
            print(f"the focused box of {title!r} reads {focused_text(title)!r}, not {text[3:]!r}", file=sys.stderr)
            status = 2
    elif status == 0:
        keyboard.type(text)
    keyboard.stop()
    return status


def focused(connection, title, seconds):
    owned = call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "RequestName", GLib.Variant("(su)", (INTROSPECT_NAME, 4)), "(u)")[0]
    if owned != 1:
        print(f"could not own {INTROSPECT_NAME} (answer {owned})", file=sys.stderr)
        return 1
    windows = {}

    def focus():
        nonlocal windows
        windows = call(connection, SHELL, "/org/gnome/Shell/Introspect", "org.gnome.Shell.Introspect",
                       "GetWindows", None, "(a{ta{sv}})")[0]
        return [w for w in windows.values() if w.get("title") == title and w.get("has-focus")]

    if not until(seconds, focus):
        shown = [(w.get("title"), w.get("has-focus")) for w in windows.values()]
        print(f"no window {title!r} had the focus within {seconds}s; windows (title, focus): {shown}", file=sys.stderr)
        return 2
    print(focus()[0].get("client-type"), flush=True)
    return 0


def differing_pixels(first, second):
    result = subprocess.run(["compare", "-metric", "AE", first, second, "null:"],
                            capture_output=True, text=True)
    try:
        return int(float(result.stderr.split()[0]))
    except (IndexError, ValueError):
        return None


def shot(file, seconds):
    connection = bus()
    owned = call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "RequestName", GLib.Variant("(su)", (SCREENSHOT_NAME, 4)), "(u)")[0]
    if owned != 1:
        print(f"could not own {SCREENSHOT_NAME} (answer {owned})", file=sys.stderr)
        return 1
    previous = file + ".previous.png"
    deadline = time.monotonic() + seconds
    try:
        while True:
            done, _ = call(connection, SHELL, "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                           "Screenshot", GLib.Variant("(bbs)", (False, False, os.path.abspath(file))), "(bs)")
            if not done:
                print("the shell refused the screenshot", file=sys.stderr)
                return 1
            if os.path.exists(previous):
                changed = differing_pixels(previous, file)
                if changed is not None and changed <= 64:
                    return 0
            if time.monotonic() > deadline:
                print(f"the screen did not settle within {seconds}s", file=sys.stderr)
                return 2
            os.replace(file, previous)
            time.sleep(0.3)
    finally:
        if os.path.exists(previous):
            os.remove(previous)


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    try:
        if command == "ready" and len(argv) == 3:
            return ready(float(argv[2]))
        if command == "closed" and len(argv) == 3:
            return closed(float(argv[2]))
        if command == "type" and len(argv) == 3:
            return type_text(argv[2])
        if command == "keys" and len(argv) > 2:
            return press_keys(argv[2:])
        if command == "look" and len(argv) in (3, 4):
            return look(argv[2], len(argv) == 4)
        if command == "results" and len(argv) > 5:
            return results(argv[2], argv[3], float(argv[4]), argv[5:])
        if command == "open" and len(argv) > 5:
            return open_and_type(argv[2:-3], argv[-3], float(argv[-2]), argv[-1])
        if command == "shot" and len(argv) == 4:
            return shot(argv[2], float(argv[3]))
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
