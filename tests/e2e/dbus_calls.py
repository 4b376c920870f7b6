#!/usr/bin/python3
"""The method calls to one D-Bus object in what `dbus-monitor --binary` wrote, for tests/e2e
(Debian's python3-gi; run with Debian's own python3, which has it).

  dbus_calls.py LOG PATH   prints each call to object PATH found in LOG, one a line, with its reply:
                           "MEMBER ARGS -> REPLY", "-> error NAME ARGS" or "-> (no reply yet)".

A message still being written at the end of LOG is left for the next reading.
"""

import sys

from gi.repository import Gio


def messages(log):
    with open(log, "rb") as stream:
        data = stream.read()
    offset = 0
    while len(data) - offset >= 16:
        size = Gio.DBusMessage.bytes_needed(data[offset:offset + 16])
        if len(data) - offset < size:
            break
        yield Gio.DBusMessage.new_from_blob(data[offset:offset + size], Gio.DBusCapabilityFlags.NONE)
        offset += size


def body(message):
    value = message.get_body()
    return value.print_(False) if value is not None else "()"


def calls(log, path):
    pending = {}
    lines = []
    for message in messages(log):
        kind = message.get_message_type()
        if kind == Gio.DBusMessageType.METHOD_CALL and message.get_path() == path:
            pending[(message.get_sender(), message.get_serial())] = len(lines)
            lines.append((f"{message.get_member()} {body(message)}", "(no reply yet)"))
        elif kind in (Gio.DBusMessageType.METHOD_RETURN, Gio.DBusMessageType.ERROR):
            index = pending.pop((message.get_destination(), message.get_reply_serial()), None)
            if index is not None:
                reply = body(message) if kind == Gio.DBusMessageType.METHOD_RETURN else \
                    f"error {message.get_error_name()} {body(message)}"
                lines[index] = (lines[index][0], reply)
    return [f"{call} -> {reply}" for call, reply in lines]


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    for line in calls(sys.argv[1], sys.argv[2]):
        print(line)
