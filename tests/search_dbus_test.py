#!/usr/bin/python3
"""The installed search service, on a D-Bus session bus of its own.

Installs the build tree into a scratch prefix, starts a bus whose only service directory is the
prefix's share/dbus-1/services, and talks to the service as GNOME Shell and KRunner do: the bus
starts it from its service file, and every answer, activation and idle exit is checked from
outside. Debian's python3 with python3-gi (Gio).

Usage: search_dbus_test.py <cmake> <build dir> <scratch dir>
"""

import email.utils
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from datetime import datetime
from zoneinfo import ZoneInfo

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
# Spaces, quotes and a dollar sign in the prefix: the service file names the service so that the
# bus still starts it.
PREFIX = os.path.join(SCRATCH, 'zov\'s "search" $prefix')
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
            # A copy that gave its name back answers its last calls a while longer.
            wait_until(lambda: not processes_of(SERVICE_EXE), "every copy of the service ended")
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


def open_files(pid):
    """A process's descriptors and what each is open on ("socket:[123]", a path)."""
    files = {}
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            files[int(fd)] = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            pass  # closed meanwhile
    return files


def status_field(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return line.split(":", 1)[1].strip()
    return None


# The C library's own signals, below the real-time signals it gives to programs (32 and 33): its
# posix_spawn leaves them ignored, and it installs its handlers for them when it needs them.
GLIBC_INTERNAL_SIGNALS = sum(1 << (number - 1) for number in range(32, signal.SIGRTMIN))


def AGO(milliseconds):
    """"；约 15 年前": how far an instant lies from now, by the rule the README states (whole seconds
    cut towards zero, the largest unit reached, years of 365 days and months of 30, 约 where the
    count leaves a rest and always for months and years), against this test's own clock."""
    difference = int((milliseconds - time.time() * 1000) / 1000)
    distance = abs(difference)
    for seconds, name, exact in ((365 * 86400, "年", False), (30 * 86400, "个月", False), (86400, "天", True),
                                 (3600, "小时", True), (60, "分钟", True), (1, "秒", True)):
        if distance >= seconds:
            about = "" if exact and distance % seconds == 0 else "约 "
            return f"；{about}{distance // seconds} {name}{'前' if difference < 0 else '后'}"
    return ""


def SHANGHAI_META(query, name, description):
    return {"id": query, "name": name, "description": description, "gicon": "zov-oziror", "clipboardText": name}


class Activation(unittest.TestCase):
    def test_started_from_the_service_file_and_again_after_its_idle_time(self):
        wait_for_no_owner()
        answer, first = call_answered_by(SHELL, "GetInitialResultSet", ("(as)", (["1293811200"],)), "(as)")
        self.assertEqual(answer, (["local:1293811200", "utc:1293811200", "iso:1293811200"],))
        try:
            pid = bus_call("GetConnectionUnixProcessID", ("(s)", (first,)), "(u)")
            self.assertEqual(os.readlink(f"/proc/{pid}/exe"), SERVICE_EXE)
        except (GLib.Error, FileNotFoundError):
            pass  # already ended: its idle time is short

        wait_for_no_owner()
        answer, second = call_answered_by(RUNNER, "Match", ("(s)", ("1293811200",)), "(a(sssida{sv}))")
        self.assertEqual(answer[0][0][1], "2011-01-01 00:00:00")
        self.assertNotEqual(second, first)


BUS_REFUSALS = ("org.freedesktop.DBus.Error.NameHasNoOwner", "org.freedesktop.DBus.Error.ServiceUnknown")


def calls_to(unique, count):
    """Sends `count` queries to one copy of the service by its unique name, all at once, and sorts
    the replies: answered by the service; refused by the bus, as the copy had gone before they
    reached it (NameHasNoOwner, or ServiceUnknown for a call that may start a service); or lost (any other error: the bus's NoReply when the copy ended
    with the call unanswered, a timeout)."""
    loop = GLib.MainLoop()
    outcomes = []

    def replied(source, result):
        try:
            source.call_finish(result)
            outcomes.append("answered")
        except GLib.Error as error:
            remote = Gio.DBusError.get_remote_error(error)
            outcomes.append("refused" if remote in BUS_REFUSALS else f"lost: {remote}")
        if len(outcomes) == count:
            loop.quit()

    for _ in range(count):
        connection.call(unique, PATH, SHELL, "GetInitialResultSet", GLib.Variant("(as)", (["1293811200"],)),
                        GLib.VariantType("(as)"), Gio.DBusCallFlags.NO_AUTO_START, CALL_TIMEOUT_MS, None, replied)
    loop.run()
    return outcomes


class IdleExit(unittest.TestCase):
    """Calls that reach a copy of the service as it ends, as GNOME Shell's do: it calls the unique
    name of the copy it knows, until it hears that the name has gone to no one. Each call is
    answered, or refused by the bus at once because the copy has gone; none is lost."""

    ROUNDS = 6
    BURST = 30

    def test_every_call_answered_or_refused(self):
        outcomes = []
        answered_after_release = 0
        for round_ in range(self.ROUNDS):
            wait_for_no_owner()
            _, unique = call_answered_by(SHELL, "GetInitialResultSet", ("(as)", (["1293811200"],)), "(as)")
            # Around the idle time: just before it (the call starts it again) or just after (the
            # copy has given its name back and answers by its unique name).
            for _ in range(3):
                time.sleep(IDLE_MS / 1000 * (0.9 + 0.2 * round_ / (self.ROUNDS - 1)))
                outcomes += calls_to(unique, 1)
                if not has_owner():
                    break
            # The moment the shell's calls race with: the name has just gone.
            wait_for_no_owner()
            burst = calls_to(unique, self.BURST)
            answered_after_release += burst.count("answered")
            outcomes += burst
            # Once the copy has ended, the bus refuses at once.
            wait_until(lambda: not bus_call("NameHasOwner", ("(s)", (unique,)), "(b)"), f"{unique} ended")
            outcomes += calls_to(unique, 3)

        answered, refused = outcomes.count("answered"), outcomes.count("refused")
        lost = [outcome for outcome in outcomes if outcome.startswith("lost")]
        print(f"\n{len(outcomes)} calls around the idle exit of {self.ROUNDS} copies: {answered} answered, "
              f"{refused} refused by the bus, {len(lost)} lost", file=sys.stderr)
        self.assertEqual(lost, [])
        # The copy answers its unique name after the name has gone: the calls the shell sends then.
        self.assertGreater(answered_after_release, 0)
        self.assertGreaterEqual(refused, 3 * self.ROUNDS)


class ShellSearchProvider(unittest.TestCase):
    def initial(self, terms):
        return call(SHELL, "GetInitialResultSet", ("(as)", (terms,)), "(as)")[0]

    def test_result_sets(self):
        # A row's id: its form, then the query.
        self.assertEqual(self.initial(["1293811200"]), ["local:1293811200", "utc:1293811200", "iso:1293811200"])
        # The shell splits the query at spaces.
        self.assertEqual(self.initial(["2011-01-01", "00:00:00"]), ["s:2011-01-01 00:00:00", "ms:2011-01-01 00:00:00"])
        self.assertEqual(self.initial(["１２９３８１１２００"]),
                         ["local:１２９３８１１２００", "utc:１２９３８１１２００", "iso:１２９３８１１２００"])
        for silent in (["2011"], ["firefox"], ["2011-02-30"], ["1293811200", "x"], []):
            self.assertEqual(self.initial(silent), [], silent)

        def subsearch(previous, terms):
            return call(SHELL, "GetSubsearchResultSet", ("(asas)", (previous, terms)), "(as)")[0]

        # Typing on: each longer query is read afresh.
        self.assertEqual(subsearch([], ["1293811200"])[0], "local:1293811200")
        self.assertEqual(subsearch(["local:1293811200"], ["12938112001"])[0], "local:12938112001")
        self.assertEqual(subsearch(["local:1293811200"], ["1293811200x"]), [])

    def test_result_metas(self):
        ids = ["local:1293811200", "iso:1293811200", "ms:2011-01-01 00:00:00", "utc:1293811200123", "nothing",
               "s:1293811200", "local:nothing", "iso:@1293811200123"]
        metas = call(SHELL, "GetResultMetas", ("(as)", (ids,)), "(aa{sv})")[0]
        self.assertEqual(metas, [
            SHANGHAI_META("local:1293811200", "2011-01-01 00:00:00",
                          "时间戳 1293811200 → 本地时间（Asia/Shanghai）" + AGO(1293811200000)),
            SHANGHAI_META("iso:1293811200", "2011-01-01T00:00:00+08:00", "时间戳 1293811200 → ISO 8601（Asia/Shanghai）"),
            SHANGHAI_META("ms:2011-01-01 00:00:00", "1293811200000",
                          "本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 毫秒时间戳"),
            SHANGHAI_META("utc:1293811200123", "2010-12-31 16:00:00.123", "毫秒时间戳 1293811200123 → UTC 时间"),
        ])

    def test_a_date_time_with_its_own_offset(self):
        """The shell splits an HTTP date at its spaces; the instant it names comes first, then its
        milliseconds and its local time, each checked against Python's own reading."""
        query = "Sat, 01 Jan 2011 00:00:00 GMT"
        ids = self.initial(query.split())
        self.assertEqual(ids, [f"s:{query}", f"ms:{query}", f"local:{query}"])
        instant = email.utils.parsedate_to_datetime(query)
        seconds = int(instant.timestamp())
        local = instant.astimezone(ZoneInfo("Asia/Shanghai")).strftime("%Y-%m-%d %H:%M:%S")
        metas = call(SHELL, "GetResultMetas", ("(as)", (ids,)), "(aa{sv})")[0]
        self.assertEqual(metas, [
            SHANGHAI_META(ids[0], str(seconds), "RFC 2822（UTC）→ 时间戳"),
            SHANGHAI_META(ids[1], str(seconds * 1000), "RFC 2822（UTC）→ 毫秒时间戳"),
            SHANGHAI_META(ids[2], local, "RFC 2822（UTC）→ 本地时间（Asia/Shanghai）" + AGO(seconds * 1000)),
        ])
        # The day's name must be the date's.
        self.assertEqual(self.initial(query.replace("Sat", "Fri").split()), [])

    def test_a_local_time_in_a_zone_named_and_the_time_there(self):
        """The shell splits a local date-time and a zone's name at their spaces; the current time in
        a zone keeps its zone in the ids, so that the metas asked for later give the same rows."""
        ids = self.initial(["2011-01-01", "09:00", "Asia/Tokyo"])
        self.assertEqual(ids, ["s:2011-01-01 09:00 Asia/Tokyo", "ms:2011-01-01 09:00 Asia/Tokyo"])
        seconds = int(datetime(2011, 1, 1, 9, 0, tzinfo=ZoneInfo("Asia/Tokyo")).timestamp())
        metas = call(SHELL, "GetResultMetas", ("(as)", (ids,)), "(aa{sv})")[0]
        self.assertEqual(metas, [
            SHANGHAI_META(ids[0], str(seconds), "东京（Asia/Tokyo）2011-01-01 09:00:00 → 时间戳"),
            SHANGHAI_META(ids[1], str(seconds * 1000), "东京（Asia/Tokyo）2011-01-01 09:00:00 → 毫秒时间戳"),
        ])

        ids = self.initial(["东京时间"])
        self.assertEqual([i.split(":", 1)[0] for i in ids], ["s", "ms", "local"])
        self.assertTrue(ids[2].endswith(" Asia/Tokyo"), ids)
        metas = call(SHELL, "GetResultMetas", ("(as)", (ids,)), "(aa{sv})")[0]
        seconds = int(metas[0]["name"])
        tokyo = datetime.fromtimestamp(seconds, ZoneInfo("Asia/Tokyo")).strftime("%Y-%m-%d %H:%M:%S")
        self.assertEqual((metas[2]["name"], metas[2]["description"]), (tokyo, "当前时间 → 东京（Asia/Tokyo）"))

    def test_now(self):
        """The current time, read when the query comes: the ids carry the instant, so that the metas
        asked for later give the same value."""
        for query in (["now"], ["ＮＯＷ"], ["现在"], ["时间戳"], ["Timestamp"], ["unix"]):
            before = time.time()
            ids = self.initial(query)
            after = time.time()
            self.assertEqual([i.split(":", 1)[0] for i in ids], ["s", "ms", "local"], query)
            metas = call(SHELL, "GetResultMetas", ("(as)", (ids,)), "(aa{sv})")[0]
            seconds, milliseconds, local = (meta["name"] for meta in metas)
            self.assertLessEqual(int(before), int(seconds))
            self.assertLessEqual(int(seconds), after)
            self.assertEqual(int(milliseconds) // 1000, int(seconds))
            self.assertLessEqual(before * 1000 - 1, int(milliseconds))
            self.assertLessEqual(int(milliseconds), after * 1000 + 1)
            shanghai = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(int(seconds) + 8 * 3600))
            self.assertEqual(local, shanghai)
            self.assertEqual([meta["description"] for meta in metas],
                             ["当前时间 → 时间戳", "当前时间 → 毫秒时间戳", "当前时间 → 本地时间（Asia/Shanghai）"])
            time.sleep(0.002)  # a later instant, and still the same rows for these ids
            self.assertEqual(call(SHELL, "GetResultMetas", ("(as)", (ids,)), "(aa{sv})")[0], metas)


class Runner(unittest.TestCase):
    def match(self, query):
        return call(RUNNER, "Match", ("(s)", (query,)), "(a(sssida{sv}))")[0]

    def test_match(self):
        # KRunner sorts by relevance: the rows in their order, the dialog's first.
        self.assertEqual(self.match(" 1293811200 "), [
            ("local: 1293811200 ", "2011-01-01 00:00:00", "zov-oziror", 100, 1.0,
             {"subtext": "时间戳 1293811200 → 本地时间（Asia/Shanghai）" + AGO(1293811200000), "actions": ["open"]}),
            ("utc: 1293811200 ", "2010-12-31 16:00:00", "zov-oziror", 100, 0.9,
             {"subtext": "时间戳 1293811200 → UTC 时间", "actions": ["open"]}),
            ("iso: 1293811200 ", "2011-01-01T00:00:00+08:00", "zov-oziror", 100, 0.8,
             {"subtext": "时间戳 1293811200 → ISO 8601（Asia/Shanghai）", "actions": ["open"]}),
        ])
        self.assertEqual(self.match("２０１１－０１－０１"), [
            ("s:２０１１－０１－０１", "1293811200", "zov-oziror", 100, 1.0,
             {"subtext": "本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳", "actions": ["open"]}),
            ("ms:２０１１－０１－０１", "1293811200000", "zov-oziror", 100, 0.9,
             {"subtext": "本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 毫秒时间戳", "actions": ["open"]}),
        ])
        now = self.match("NOW")
        self.assertEqual([(m[0].split(":", 1)[0], m[4]) for m in now], [("s", 1.0), ("ms", 0.9), ("local", 0.8)])
        for silent in ("2011", "firefox", "2011-02-30", "99999999999", ""):
            self.assertEqual(self.match(silent), [], silent)

    def test_match_a_date_time_with_its_own_offset(self):
        query = "2011-01-01T08:00:00.123+08:00"
        instant = datetime.fromisoformat(query)
        seconds = int(instant.timestamp())
        local = instant.astimezone(ZoneInfo("Asia/Shanghai")).strftime("%Y-%m-%d %H:%M:%S.123")
        self.assertEqual(self.match(query), [
            (f"s:{query}", str(seconds), "zov-oziror", 100, 1.0,
             {"subtext": "ISO 8601（+08:00）→ 时间戳", "actions": ["open"]}),
            (f"ms:{query}", str(seconds) + "123", "zov-oziror", 100, 0.9,
             {"subtext": "ISO 8601（+08:00）→ 毫秒时间戳", "actions": ["open"]}),
            (f"local:{query}", local, "zov-oziror", 100, 0.8,
             {"subtext": "ISO 8601（+08:00）→ 本地时间（Asia/Shanghai）" + AGO(seconds * 1000 + 123),
              "actions": ["open"]}),
        ])
        # Each key while it is typed: a partial offset is no offset.
        for partial in ("2011-01-01T08:00:00.123+", "2011-01-01T08:00:00.123+0", "2011-01-01T08:00:00.123+08:",
                        "2011-01-01T08:00:00.123+08:0"):
            self.assertEqual(self.match(partial), [], partial)

    def test_match_in_a_zone_named(self):
        """A timestamp followed by a zone's Chinese name: its rows in that zone, by Python's zoneinfo."""
        york = datetime.fromtimestamp(1293811200, ZoneInfo("America/New_York"))
        self.assertEqual(self.match("1293811200 纽约"), [
            ("local:1293811200 纽约", york.strftime("%Y-%m-%d %H:%M:%S"), "zov-oziror", 100, 1.0,
             {"subtext": "时间戳 1293811200 → 纽约（America/New_York）" + AGO(1293811200000), "actions": ["open"]}),
            ("utc:1293811200 纽约", "2010-12-31 16:00:00", "zov-oziror", 100, 0.9,
             {"subtext": "时间戳 1293811200 → UTC 时间", "actions": ["open"]}),
            ("iso:1293811200 纽约", york.isoformat(), "zov-oziror", 100, 0.8,
             {"subtext": "时间戳 1293811200 → ISO 8601，纽约（America/New_York）", "actions": ["open"]}),
        ])
        for silent in ("1293811200 tok", "1293811200 纽", "tokyo 1293811200", "东京"):
            self.assertEqual(self.match(silent), [], silent)

    def test_actions(self):
        self.assertEqual(call(RUNNER, "Actions", None, "(a(sss))"), ([("open", "打开 zov-oziror", "zov-oziror")],))


class OpeningTheProgram(unittest.TestCase):
    """Each activation starts the installed program: no argument, a session of its own, every signal
    at its default (the service itself runs with SIGCHLD ignored, and the bus gives it SIGPIPE
    ignored)."""

    def opens_program(self, activate, startup_time=None):
        """startup_time: the time of the user's action that the program's startup notification
        must carry, or None for none."""
        # The service that starts it, and what that copy holds open.
        call(RUNNER, "Actions", None, "(a(sss))")
        owner = bus_call("GetNameOwner", ("(s)", (NAME,)), "(s)")
        service_pid = bus_call("GetConnectionUnixProcessID", ("(s)", (owner,)), "(u)")
        service_files = set(open_files(service_pid).values())
        before = processes_of(PROGRAM_EXE)
        activate()
        started = wait_until(lambda: processes_of(PROGRAM_EXE) - before, "the program started")
        self.assertEqual(len(started), 1)
        pid = started.pop()
        try:
            # Read once the exec has set it up: the new executable shows a moment before its
            # arguments do.
            def command_line():
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    return f.read()
            self.assertEqual(wait_until(command_line, "the program's command line").split(b"\0")[:-1],
                             [PROGRAM_EXE.encode()])
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            self.assertEqual(int(fields[3]), pid, "not the leader of a session of its own")
            self.assertEqual(int(status_field(pid, "SigIgn"), 16) & ~GLIBC_INTERNAL_SIGNALS, 0)
            self.assertEqual(int(status_field(pid, "SigBlk"), 16), 0)

            # The session's environment, less what the bus and the tests gave the service.
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = dict(entry.decode().split("=", 1) for entry in f.read().split(b"\0") if entry)
            for own in ("DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE", "ZOV_SEARCH_IDLE_MS"):
                self.assertNotIn(own, environment)
            self.assertEqual(environment.get("TZ"), "Asia/Shanghai")
            self.assertEqual(environment.get("XDG_DATA_DIRS"), os.path.join(PREFIX, "share"))
            if startup_time is None:
                self.assertNotIn("DESKTOP_STARTUP_ID", environment)
            else:
                self.assertRegex(environment.get("DESKTOP_STARTUP_ID", ""),
                                 rf"^zov-oziror-search-{service_pid}-[0-9]+_TIME{startup_time}$")
            # Standard input from /dev/null, and beyond standard error no socket or pipe of the
            # service's: what it holds open there, the program opened itself.
            files = open_files(pid)
            self.assertEqual(files.get(0), "/dev/null")
            shared = {fd: target for fd, target in files.items()
                      if fd > 2 and target in service_files and target.startswith(("socket:", "pipe:"))}
            self.assertEqual(shared, {}, f"the service's own descriptors: {files}")
        finally:
            os.kill(pid, signal.SIGTERM)
            wait_until(lambda: pid not in processes_of(PROGRAM_EXE), "the program ended")

    def test_activate_result_opens_nothing(self):
        # The shell has copied the row's value itself. The program, had it been started, would be
        # there by the time the call is answered (it is started before the answer).
        before = processes_of(PROGRAM_EXE)
        call(SHELL, "ActivateResult", ("(sasu)", ("local:1293811200", ["1293811200"], 123456)), "()")
        self.assertEqual(processes_of(PROGRAM_EXE) - before, set())

    def test_launch_search(self):
        self.opens_program(lambda: call(SHELL, "LaunchSearch", ("(asu)", (["2011-01-01"], 4294967295)), "()"),
                           4294967295)

    def test_no_time_no_startup_notification(self):
        self.opens_program(lambda: call(SHELL, "LaunchSearch", ("(asu)", (["2011-01-01"], 0)), "()"))

    def test_run_without_a_clipboard_service(self):
        self.opens_program(lambda: call(RUNNER, "Run", ("(ss)", ("local:1293811200", "")), "()"))

    def test_run_open_action(self):
        self.opens_program(lambda: call(RUNNER, "Run", ("(ss)", ("local:1293811200", "open")), "()"))


KLIPPER_XML = """<node><interface name="org.kde.klipper.klipper">
  <method name="setClipboardContents"><arg type="s" direction="in"/></method>
</interface></node>"""


class RunCopies(unittest.TestCase):
    """Run puts the row's value on the clipboard through Plasma's clipboard service, and opens
    nothing: a stand-in for the service, on the test's own connection."""

    def test_run_copies_the_value(self):
        copied = []

        def method_call(_connection, _sender, _path, _interface, method, parameters, invocation):
            copied.append((method, parameters.unpack()))
            invocation.return_value(None)

        info = Gio.DBusNodeInfo.new_for_xml(KLIPPER_XML).interfaces[0]
        registration = connection.register_object("/klipper", info, method_call, None, None)
        owned = bus_call("RequestName", ("(su)", ("org.kde.klipper", 4)), "(u)")
        self.assertEqual(owned, 1)
        try:
            before = processes_of(PROGRAM_EXE)
            for match, value in (("iso:1293811200", "2011-01-01T00:00:00+08:00"), ("ms:2011-01-01", "1293811200000")):
                # Asked without blocking: the stand-in answers on this same connection meanwhile.
                loop = GLib.MainLoop()
                replies = []

                def replied(source, result):
                    replies.append(source.call_finish(result))
                    loop.quit()

                connection.call(NAME, PATH, RUNNER, "Run", GLib.Variant("(ss)", (match, "")), None,
                                Gio.DBusCallFlags.NONE, CALL_TIMEOUT_MS, None, replied)
                loop.run()
                self.assertEqual(copied[-1], ("setClipboardContents", (value,)))
            self.assertEqual(len(copied), 2)
            self.assertEqual(processes_of(PROGRAM_EXE) - before, set())
        finally:
            bus_call("ReleaseName", ("(s)", ("org.kde.klipper",)), "(u)")
            connection.unregister_object(registration)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
