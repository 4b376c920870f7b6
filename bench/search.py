#!/usr/bin/python3
"""The search service beside a bare QtDBus echo service (bench/search_echo.cpp), on one private
session bus that starts both by D-Bus activation from service files of its own.

For each program, in rounds that alternate which goes first (the first two rounds are warm-up):
  activation  from the first call to a stopped service to its answer, the start included;
  query       the wall time of one call to the running service (median of many), and the CPU
              time the service's process spends per call (all its threads, over all the calls:
              its own time, whatever else the machine runs);
  peak        its peak resident memory (VmHWM) after those calls.
The search service answers GetResultMetas of a timestamp's three rows, Match("2011-01-01 00:00:00"),
Match("now"), then the newer forms: Match of an ISO 8601 date-time with its offset, of an HTTP date
and of a nanosecond timestamp, GetInitialResultSet of a Chinese date-time as the shell splits it,
and the forms with a zone (Match("1293811200 纽约"), a local date-time in Asia/Tokyo as the shell
splits it, Match("东京时间")), in turn; its first call, to the stopped service, names a zone
(["1293811200", "纽约"]). The echo service answers Echo(["1293811200"]). Prints the medians and the
ratios.

Usage: bench/search.py [build dir] [rounds] [calls per round]    (defaults: build 25 400)
Debian's python3 with python3-gi.
"""

import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 25
calls = int(sys.argv[3]) if len(sys.argv) > 3 else 400

SEARCH = {
    "name": "org.example.zov_oziror.SearchProvider",
    "exe": os.path.join(build, "search", "zov-oziror-search"),
    # The first call names a zone: the service loads its file and fills its cache on the way.
    "first": ("/org/example/zov_oziror/SearchProvider", "org.gnome.Shell.SearchProvider2", "GetInitialResultSet",
              GLib.Variant("(as)", (["1293811200", "纽约"],))),
    "queries": [
        # The metas of a timestamp's three rows, as the shell asks them.
        ("/org/example/zov_oziror/SearchProvider", "org.gnome.Shell.SearchProvider2", "GetResultMetas",
         GLib.Variant("(as)", (["local:1293811200", "utc:1293811200", "iso:1293811200"],))),
        ("/org/example/zov_oziror/SearchProvider", "org.kde.krunner1", "Match",
         GLib.Variant("(s)", ("2011-01-01 00:00:00",))),
        ("/org/example/zov_oziror/SearchProvider", "org.kde.krunner1", "Match", GLib.Variant("(s)", ("now",))),
        ("/org/example/zov_oziror/SearchProvider", "org.kde.krunner1", "Match",
         GLib.Variant("(s)", ("2011-01-01T08:00:00.123+08:00",))),
        ("/org/example/zov_oziror/SearchProvider", "org.kde.krunner1", "Match",
         GLib.Variant("(s)", ("Sat, 01 Jan 2011 00:00:00 GMT",))),
        ("/org/example/zov_oziror/SearchProvider", "org.kde.krunner1", "Match",
         GLib.Variant("(s)", ("1293811200123456789",))),
        ("/org/example/zov_oziror/SearchProvider", "org.gnome.Shell.SearchProvider2", "GetInitialResultSet",
         GLib.Variant("(as)", (["2011年01月01日", "08时00分00秒"],))),
        # With a zone: a timestamp, a local date-time as the shell splits it, the current time there.
        ("/org/example/zov_oziror/SearchProvider", "org.kde.krunner1", "Match",
         GLib.Variant("(s)", ("1293811200 纽约",))),
        ("/org/example/zov_oziror/SearchProvider", "org.gnome.Shell.SearchProvider2", "GetInitialResultSet",
         GLib.Variant("(as)", (["2011-01-01", "09:00", "Asia/Tokyo"],))),
        ("/org/example/zov_oziror/SearchProvider", "org.kde.krunner1", "Match", GLib.Variant("(s)", ("东京时间",))),
    ],
}
ECHO_CALL = ("/org/example/zov_oziror/Echo", "org.example.zov_oziror.Echo", "Echo", GLib.Variant("(as)", (["1293811200"],)))
ECHO = {
    "name": "org.example.zov_oziror.Echo",
    "exe": os.path.join(build, "bench", "search_echo"),
    "first": ECHO_CALL,
    "queries": [ECHO_CALL],
}

for program in (SEARCH, ECHO):
    if not os.access(program["exe"], os.X_OK):
        sys.exit(f"no {program['exe']}: build the targets zov-oziror-search and search_echo first")

# The bus's socket right under /tmp, whatever TMPDIR is: a Unix socket's path holds at most 107 bytes.
work = tempfile.mkdtemp(prefix="zov-search-bench-")
services = os.path.join(work, "services")
os.mkdir(services)
for program in (SEARCH, ECHO):
    with open(os.path.join(services, program["name"] + ".service"), "w") as f:
        f.write(f"[D-BUS Service]\nName={program['name']}\nExec={program['exe']}\n")
with open(os.path.join(work, "bus.conf"), "w") as f:
    f.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
env = dict(os.environ)
env.setdefault("TZ", "Asia/Shanghai")
env.pop("ZOV_SEARCH_IDLE_MS", None)  # the minute: no idle exit while measured
bus = subprocess.Popen(["dbus-daemon", f"--config-file={work}/bus.conf", "--nofork", "--print-address=1"],
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
try:
    connection = Gio.DBusConnection.new_for_address_sync(
        bus.stdout.readline().strip(),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
except GLib.Error:
    bus.terminate()
    raise


def call(name, request):
    path, interface, method, parameters = request
    connection.call_sync(name, path, interface, method, parameters, None, Gio.DBusCallFlags.NONE, 60_000, None)


def bus_call(method, name):
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
                                 GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE, 60_000, None)
    return reply.unpack()[0]


def cpu_ns(pid):
    """CPU time of all the process's threads (QtDBus reads and writes on a thread of its own)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def stop(name):
    """Ends the running service (started by this bus) and waits until the bus knows."""
    if not bus_call("NameHasOwner", name):
        return
    pid = bus_call("GetConnectionUnixProcessID", name)
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 60
    while bus_call("NameHasOwner", name):
        if time.monotonic() > deadline:
            sys.exit(f"{name} did not end")
        time.sleep(0.01)


results = {id(SEARCH): [], id(ECHO): []}
try:
    for round_number in range(rounds + 2):
        order = (SEARCH, ECHO) if round_number % 2 == 0 else (ECHO, SEARCH)
        for program in order:
            stop(program["name"])
            start = time.perf_counter_ns()
            call(program["name"], program["first"])
            activation = time.perf_counter_ns() - start
            pid = bus_call("GetConnectionUnixProcessID", program["name"])
            walls = []
            cpu = cpu_ns(pid)
            for i in range(calls):
                request = program["queries"][i % len(program["queries"])]
                start = time.perf_counter_ns()
                call(program["name"], request)
                walls.append(time.perf_counter_ns() - start)
            cpu_per_call = (cpu_ns(pid) - cpu) / calls
            if round_number >= 2:
                results[id(program)].append((activation / 1e6, statistics.median(walls) / 1e3, cpu_per_call / 1e3,
                                             peak_kib(pid) / 1024))
            stop(program["name"])
finally:
    bus.terminate()
    bus.wait()
    subprocess.run(["rm", "-rf", work])


def medians(program):
    return [statistics.median(column) for column in zip(*results[id(program)])]


s, e = medians(SEARCH), medians(ECHO)
print(f"{rounds} rounds, {calls} calls each, TZ={env['TZ']}")
print(f"{'':28}{'search service':>16}{'echo service':>16}{'ratio':>8}")
print(f"{'activation to answer (ms)':28}{s[0]:>16.1f}{e[0]:>16.1f}{s[0] / e[0]:>8.2f}")
print(f"{'call, wall (us)':28}{s[1]:>16.0f}{e[1]:>16.0f}{s[1] / e[1]:>8.2f}")
print(f"{'call, service CPU (us)':28}{s[2]:>16.1f}{e[2]:>16.1f}{'':>8}")
print(f"{'peak resident (MiB)':28}{s[3]:>16.1f}{e[3]:>16.1f}{s[3] / e[3]:>8.2f}")
print(f"own work per query (CPU beyond the echo): {s[2] - e[2]:.1f} us")
