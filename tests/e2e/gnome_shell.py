#!/usr/bin/python3
"""GNOME Shell driven from outside, for tests/e2e/gnome_search.sh (Debian's python3-gi; run with
Debian's own python3, which has it). Talks to the session bus of the environment.

  gnome_shell.py ready SECONDS      waits until the shell shows its overview and Mutter offers
                                    remote desktop sessions.
  gnome_shell.py type TEXT          types TEXT, key by key, through a remote desktop session of
                                    Mutter's (a real seat: it reaches the overview's search entry).
  gnome_shell.py shot FILE SECONDS  writes the shell's picture of the whole screen to FILE once
                                    two pictures in a row are alike (a blinking text cursor aside).

Exit status 0 when done, 1 on a failure (said on stderr), 2 when a wait ran out.
"""

import os
import subprocess
import sys
import time

from gi.repository import Gio, GLib

SHELL = "org.gnome.Shell"
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
# The shell answers screenshot requests only from a few well-known names.
SCREENSHOT_NAME = "org.gnome.Screenshot"


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(connection, name, path, interface, method, args=None, reply=None):
    return connection.call_sync(name, path, interface, method, args,
                                GLib.VariantType(reply) if reply else None,
                                Gio.DBusCallFlags.NONE, 30000, None)


def has_owner(connection, name):
    return call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)")[0]


def overview_shown(connection):
    try:
        value = call(connection, SHELL, "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", (SHELL, "OverviewActive")), "(v)")[0]
    except GLib.Error:
        return False  # not there yet: the shell exports its objects after taking its name
    return value and has_owner(connection, REMOTE_DESKTOP)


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


def type_text(text):
    connection = bus()
    # The session lives as long as this connection does.
    session = call(connection, REMOTE_DESKTOP, "/org/gnome/Mutter/RemoteDesktop",
                   REMOTE_DESKTOP, "CreateSession", None, "(o)")[0]
    interface = REMOTE_DESKTOP + ".Session"
    call(connection, REMOTE_DESKTOP, session, interface, "Start")
    for character in text:
        # Latin-1 characters are their own keysyms; the rest are 0x01000000 + their code point.
        code = ord(character)
        keysym = code if code < 0x100 else 0x01000000 + code
        for pressed in (True, False):
            call(connection, REMOTE_DESKTOP, session, interface, "NotifyKeyboardKeysym",
                 GLib.Variant("(ub)", (keysym, pressed)))
    call(connection, REMOTE_DESKTOP, session, interface, "Stop")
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
        if command == "type" and len(argv) == 3:
            return type_text(argv[2])
        if command == "shot" and len(argv) == 4:
            return shot(argv[2], float(argv[3]))
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
