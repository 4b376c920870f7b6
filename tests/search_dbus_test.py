#!/usr/bin/python3
"""The installed search service, on a D-Bus session bus of its own.

Installs the build tree into a scratch prefix, starts a bus whose only service directory is the
prefix's share/dbus-1/services, and talks to the service as GNOME Shell and KRunner do: the bus
starts it from its service file, and every answer, activation and idle exit is checked from
outside. Debian's python3 with python3-gi (Gio).

Usage: search_dbus_test.py <cmake> <build dir> <scratch dir>
"""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.example.zov_oziror.SearchProvider"
PATH = "/org/example/zov_oziror/SearchProvider"
SHELL = "org.gnome.Shell.SearchProvider2"
RUNNER = "org.kde.krunner1"
# Generous: the sanitizer build on a loaded two-core machine.
CALL_TIMEOUT_MS = 120_000
WAIT_SECONDS = 120
# Short, so that the idle exit is seen; the answers must not care when the service restarts.
IDLE_MS = 1000

CMAKE = sys.argv[1]
BUILD, SCRATCH = (os.path.abspath(path) for path in sys.argv[2:4])
PREFIX = os.path.join(SCRATCH, "prefix")
SERVICE_EXE = os.path.join(PREFIX, "libexec", "zov-oziror-search")
PROGRAM_EXE = os.path.join(PREFIX, "bin", "zov-oziror")

bus = None  # the dbus-daemon process
bus_log = None
connection = None


def setUpModule():
    global bus, bus_log, connection
    subprocess.run([CMAKE, "-E", "rm", "-rf", SCRATCH], check=True)
    os.makedirs(SCRATCH)
    subprocess.run([CMAKE, "--install", BUILD, "--prefix", PREFIX], check=True, stdout=subprocess.DEVNULL)

    # The bus's files go here, its socket right under /tmp (unix:tmpdir) as the session bus's does:
    # a Unix socket's path holds at most 107 bytes, which a build tree a few folders deep passes.
    work = tempfile.mkdtemp(prefix="bus-", dir=SCRATCH)
    config = os.path.join(work, "bus.conf")
    with open(config, "w") as f:
        f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{PREFIX}/share/dbus-1/services</servicedir>
  <limit name="service_start_timeout">{CALL_TIMEOUT_MS}</limit>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
    # What the bus hands to what it starts: the session's zone, no display (the program opened by
    # an activation runs offscreen), the short idle time.
    env = dict(os.environ)
    env.update(TZ="Asia/Shanghai", QT_QPA_PLATFORM="offscreen", ZOV_SEARCH_IDLE_MS=str(IDLE_MS),
               XDG_DATA_DIRS=os.path.join(PREFIX, "share"))
    for key in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(key, None)
    bus_log = os.path.join(work, "bus.log")
    with open(bus_log, "w") as log:
        bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=log, env=env, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise RuntimeError(f"dbus-daemon printed no address; its log:\n{read_log()}")
    connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


def tearDownModule():
    # The service ends by itself: wait for that, so that whatever it reports on its way out (the
    # sanitizers' leak check) is in the log before the log is read.
    try:
        if connection is not None:
            wait_for_no_owner()
    finally:
        if bus is not None:
            bus.terminate()
            bus.wait(timeout=WAIT_SECONDS)
    log = read_log()
    for report in ("Sanitizer", "runtime error:"):
        if report in log:
            raise AssertionError(f"the bus's log holds a sanitizer report:\n{log}")


def read_log():
    with open(bus_log) as f:
        return f.read()


def call(interface, method, args, reply):
    parameters = GLib.Variant(args[0], args[1]) if args else None
    result = connection.call_sync(NAME, PATH, interface, method, parameters, GLib.VariantType(reply),
                                  Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None)
    return result.unpack()


def bus_call(method, args, reply):
    result = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                  GLib.Variant(args[0], args[1]), GLib.VariantType(reply), Gio.DBusCallFlags.NONE,
                                  CALL_TIMEOUT_MS, None)
    return result.unpack()[0]


def has_owner():
    return bus_call("NameHasOwner", ("(s)", (NAME,)), "(b)")


def call_answered_by(interface, method, args, reply):
    """The answer, and the unique name of the connection that gave it: a new process of the service
    has a new one, as the bus never gives a name twice."""
    message = Gio.DBusMessage.new_method_call(NAME, PATH, interface, method)
    message.set_body(GLib.Variant(args[0], args[1]))
    answer, _serial = connection.send_message_with_reply_sync(message, Gio.DBusSendMessageFlags.NONE,
                                                              CALL_TIMEOUT_MS, None)
    answer.to_gerror()
    if answer.get_signature() != reply[1:-1]:
        raise AssertionError(f"{method} answered ({answer.get_signature()}), not {reply}")
    return answer.get_body().unpack(), answer.get_sender()


def wait_for_no_owner():
    """Waits until the service gives its name back (NameOwnerChanged to no owner)."""
    loop = GLib.MainLoop()
    gone = []

    def changed(_connection, _sender, _path, _interface, _signal, parameters):
        if parameters.unpack()[2] == "":
            gone.append(True)
            loop.quit()

    subscription = connection.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                               "/org/freedesktop/DBus", NAME, Gio.DBusSignalFlags.NONE, changed)
    timed_out = []

    def give_up():
        timed_out.append(True)
        loop.quit()
        return GLib.SOURCE_REMOVE

    timeout = GLib.timeout_add_seconds(WAIT_SECONDS, give_up)
    try:
        # Subscribed first, then asked: an exit between the two is not missed.
        if has_owner():
            loop.run()
            if not gone:
                raise AssertionError(f"the service still runs {WAIT_SECONDS} s after its last call")
    finally:
        connection.signal_unsubscribe(subscription)
        if not timed_out:
            GLib.source_remove(timeout)


def processes_of(executable):
    """Process ids whose executable is exactly this file (not zombies)."""
    found = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") == executable:
                found.add(int(entry))
        except OSError:
            pass
    return found


def wait_until(condition, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"not seen within {WAIT_SECONDS} s: {what}")
        time.sleep(0.05)


def status_field(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return line.split(":", 1)[1].strip()
    return None


# The C library's own signals, below the real-time signals it gives to programs (32 and 33): its
# posix_spawn leaves them ignored, and it installs its handlers for them when it needs them.
GLIBC_INTERNAL_SIGNALS = sum(1 << (number - 1) for number in range(32, signal.SIGRTMIN))


def SHANGHAI_META(query, name, description):
    return {"id": query, "name": name, "description": description, "gicon": "zov-oziror", "clipboardText": name}


class Activation(unittest.TestCase):
    def test_started_from_the_service_file_and_again_after_its_idle_time(self):
        wait_for_no_owner()
        answer, first = call_answered_by(SHELL, "GetInitialResultSet", ("(as)", (["1293811200"],)), "(as)")
        self.assertEqual(answer, (["1293811200"],))
        try:
            pid = bus_call("GetConnectionUnixProcessID", ("(s)", (first,)), "(u)")
            self.assertEqual(os.readlink(f"/proc/{pid}/exe"), SERVICE_EXE)
        except (GLib.Error, FileNotFoundError):
            pass  # already ended: its idle time is short

        wait_for_no_owner()
        answer, second = call_answered_by(RUNNER, "Match", ("(s)", ("1293811200",)), "(a(sssida{sv}))")
        self.assertEqual(answer[0][0][1], "2011-01-01 00:00:00")
        self.assertNotEqual(second, first)


class ShellSearchProvider(unittest.TestCase):
    def initial(self, terms):
        return call(SHELL, "GetInitialResultSet", ("(as)", (terms,)), "(as)")[0]

    def test_result_sets(self):
        self.assertEqual(self.initial(["1293811200"]), ["1293811200"])
        # The shell splits the query at spaces.
        self.assertEqual(self.initial(["2011-01-01", "00:00:00"]), ["2011-01-01 00:00:00"])
        self.assertEqual(self.initial(["１２９３８１１２００"]), ["１２９３８１１２００"])
        for silent in (["2011"], ["firefox"], ["2011-02-30"], ["1293811200", "x"], []):
            self.assertEqual(self.initial(silent), [], silent)

        def subsearch(previous, terms):
            return call(SHELL, "GetSubsearchResultSet", ("(asas)", (previous, terms)), "(as)")[0]

        # Typing on: each longer query is read afresh.
        self.assertEqual(subsearch([], ["1293811200"]), ["1293811200"])
        self.assertEqual(subsearch(["1293811200"], ["12938112001"]), ["12938112001"])
        self.assertEqual(subsearch(["1293811200"], ["1293811200x"]), [])

    def test_result_metas(self):
        metas = call(SHELL, "GetResultMetas",
                     ("(as)", (["1293811200", "2011-01-01 00:00:00", "1293811200123", "nothing"],)), "(aa{sv})")[0]
        self.assertEqual(metas, [
            SHANGHAI_META("1293811200", "2011-01-01 00:00:00", "时间戳 1293811200 → 本地时间（Asia/Shanghai）"),
            SHANGHAI_META("2011-01-01 00:00:00", "1293811200", "本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"),
            SHANGHAI_META("1293811200123", "2011-01-01 00:00:00.123",
                          "毫秒时间戳 1293811200123 → 本地时间（Asia/Shanghai）"),
        ])


class Runner(unittest.TestCase):
    def match(self, query):
        return call(RUNNER, "Match", ("(s)", (query,)), "(a(sssida{sv}))")[0]

    def test_match(self):
        self.assertEqual(self.match(" 1293811200 "), [(
            " 1293811200 ", "2011-01-01 00:00:00", "zov-oziror", 100, 1.0,
            {"subtext": "时间戳 1293811200 → 本地时间（Asia/Shanghai）", "actions": []})])
        self.assertEqual(self.match("２０１１－０１－０１"), [(
            "２０１１－０１－０１", "1293811200", "zov-oziror", 100, 1.0,
            {"subtext": "本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳", "actions": []})])
        for silent in ("2011", "firefox", "2011-02-30", "99999999999", ""):
            self.assertEqual(self.match(silent), [], silent)

    def test_actions(self):
        self.assertEqual(call(RUNNER, "Actions", None, "(a(sss))"), ([],))


class OpeningTheProgram(unittest.TestCase):
    """Each activation starts the installed program: no argument, a session of its own, every signal
    at its default (the service itself runs with SIGCHLD ignored, and the bus gives it SIGPIPE
    ignored)."""

    def opens_program(self, activate):
        before = processes_of(PROGRAM_EXE)
        activate()
        started = wait_until(lambda: processes_of(PROGRAM_EXE) - before, "the program started")
        self.assertEqual(len(started), 1)
        pid = started.pop()
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                self.assertEqual(f.read().split(b"\0")[:-1], [PROGRAM_EXE.encode()])
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            self.assertEqual(int(fields[3]), pid, "not the leader of a session of its own")
            self.assertEqual(int(status_field(pid, "SigIgn"), 16) & ~GLIBC_INTERNAL_SIGNALS, 0)
            self.assertEqual(int(status_field(pid, "SigBlk"), 16), 0)
        finally:
            os.kill(pid, signal.SIGTERM)
            wait_until(lambda: pid not in processes_of(PROGRAM_EXE), "the program ended")

    def test_activate_result(self):
        self.opens_program(lambda: call(SHELL, "ActivateResult", ("(sasu)", ("1293811200", ["1293811200"], 0)), "()"))

    def test_launch_search(self):
        self.opens_program(lambda: call(SHELL, "LaunchSearch", ("(asu)", (["2011-01-01"], 0)), "()"))

    def test_run(self):
        self.opens_program(lambda: call(RUNNER, "Run", ("(ss)", ("1293811200", "")), "()"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
