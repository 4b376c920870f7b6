// Every zone of the installed tz database, and a few TZ rule strings with daylight-saving or
// standard periods of days and of hours, each in a process of its own (the zone loads once per
// process), judged against the host's own localtime_r:
//  - around every change of UTC offset or daylight-saving indicator from 1970 to 2037 and in the
//    years 2500 and 2999, local times every ten minutes from six hours before the change to six
//    hours after it (and the seconds on either side of it) convert with the flag -1 to
//      the instant that shows them, when one does;
//      the later instant, when two (or more) do;
//      the local time read with the offset in force just after the change, when none does (its
//      text is the local time less the gap: 02:30 gives 01:30);
//    and say which of the three rules read them;
//  - the text of each such instant, and of instants every ten minutes from six hours before the
//    change to six hours after it, equals localtime_r + strftime;
//  - the zone cache gives the seconds on either side of the change localtime_r's offsets.
// The changes are found here by probing localtime_r every hour and bisecting to the second.
//
//   time_value_sweep                 every zone and rule string, each in a child process, as many
//                                    at once as there are CPUs
//   time_value_sweep --zone <TZ>     one zone, in this process (TZ must already be set to it)
// The zone names are read from the tz database's tzdata.zi (TZDIR, else /usr/share/zoneinfo), or
// from zone1970.tab where that file is missing.

#include "time/TimeValue.h"
#include "time/ZoneCache.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::int64_t;

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
constexpr int64_t kWindow = 6 * kHour; // either side of a change
constexpr int64_t kStep = 600; // ten minutes
constexpr int kMaxReports = 5; // failures printed per zone

// The rule strings: a two-day and a three-day daylight-saving period written with Jn dates, a
// two-hour and a one-hour one written with Mm.w.d dates, a standard period of five hours across
// the new year, and winter time as daylight-saving time with a negative shift.
constexpr const char* kRuleStrings[] = {
    "AAA5BBB,J100/2,J102/2",
    "CCC-5:30DDD-6,J200/0,J203/0",
    "EEE-2FFF,M3.5.0/1,M3.5.0/4",
    "GGG3HHH,M6.1.3/12,M6.1.3/14",
    "III-10JJJ-12,J1/0,J365/21",
    "KKK-1LLL0,M10.5.0,M3.5.0/1",
};

std::filesystem::path ZoneDirectory()
{
    const char* dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

// The zones of the installed tz database: the "Z" lines of tzdata.zi, or zone1970.tab's third
// column. Links are other names of the same zones and are left out.
std::vector<std::string> InstalledZones()
{
    std::vector<std::string> zones;
    std::ifstream zi(ZoneDirectory() / "tzdata.zi");
    for (std::string line; std::getline(zi, line);) {
        if (line.rfind("Z ", 0) == 0) {
            std::istringstream fields(line.substr(2));
            std::string name;
            fields >> name;
            zones.push_back(name);
        }
    }
    if (zones.empty()) {
        std::ifstream tab(ZoneDirectory() / "zone1970.tab");
        for (std::string line; std::getline(tab, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string codes, coordinates, name;
            if (fields >> codes >> coordinates >> name)
                zones.push_back(name);
        }
    }
    std::sort(zones.begin(), zones.end());
    zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
    return zones;
}

// ------------------------------------------------------------------------------------------------
// One zone

struct State {
    long gmtoff = 0;
    bool isdst = false;
    friend bool operator==(const State&, const State&) = default;
};

State HostState(int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    localtime_r(&tt, &tm);
    return {tm.tm_gmtoff, tm.tm_isdst > 0};
}

struct Change {
    int64_t at; // first instant of the new state
    State before;
    State after;
};

// The changes in [from, to], probing every hour and bisecting each to the second.
void FindChanges(int64_t from, int64_t to, std::vector<Change>& out)
{
    State current = HostState(from);
    int64_t known = from;
    for (int64_t t = from; t < to;) {
        t = std::min(t + kHour, to);
        const State probed = HostState(t);
        while (!(probed == current)) {
            int64_t lo = known;
            int64_t hi = t;
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                (HostState(mid) == current ? lo : hi) = mid;
            }
            const State next = HostState(hi);
            out.push_back({hi, current, next});
            current = next;
            known = hi;
        }
        known = t;
    }
}

int64_t YearStart(int year)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mday = 1;
    return static_cast<int64_t>(timegm(&tm));
}

std::string HostText(int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    localtime_r(&tt, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end()); // the text form is ASCII
}

bool InSpan(int64_t t)
{
    return t >= CTimeValue::kMinSeconds && t <= CTimeValue::kMaxSeconds
        && t + HostState(t).gmtoff <= CTimeValue::kMaxLocalSeconds;
}

class ZoneSweep {
public:
    explicit ZoneSweep(std::string zone)
        : m_zone(std::move(zone))
    {
    }

    void Run()
    {
        std::vector<Change> changes;
        struct Range {
            int64_t first, end; // changes swept: [first, end)
        };
        const Range ranges[] = {{YearStart(1970), YearStart(2038)}, {YearStart(2500), YearStart(2501)},
            {YearStart(2999), YearStart(3000)}};
        // Probed three days further on both sides, so that every offset near a swept change is known.
        for (const Range& range : ranges)
            FindChanges(range.first - 3 * kDay, range.end + 3 * kDay, changes);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const Change& change = changes[i];
            const bool swept = std::any_of(std::begin(ranges), std::end(ranges),
                [&](const Range& r) { return change.at >= r.first && change.at < r.end; });
            if (swept) {
                ++m_changes;
                Sweep(changes, i);
            }
        }
    }

    [[nodiscard]] std::string Figures() const
    {
        return std::to_string(m_changes) + " " + std::to_string(m_localTimes) + " "
            + std::to_string(m_instants) + " " + std::to_string(m_failures) + "\n";
    }

private:
    void Fail(const std::string& what)
    {
        if (++m_failures <= kMaxReports)
            std::fprintf(stderr, "%s: %s\n", m_zone.c_str(), what.c_str());
    }

    void Sweep(const std::vector<Change>& changes, std::size_t index)
    {
        const Change& change = changes[index];
        // Offsets in force within three days of the change: every instant that can show a local
        // time of the sweep has one of them.
        std::set<long> offsets;
        std::vector<const Change*> near;
        for (const Change& other : changes) {
            if (other.at > change.at - 3 * kDay && other.at < change.at + 3 * kDay) {
                offsets.insert(other.before.gmtoff);
                offsets.insert(other.after.gmtoff);
                near.push_back(&other);
            }
        }

        const long low = std::min(change.before.gmtoff, change.after.gmtoff);
        const long high = std::max(change.before.gmtoff, change.after.gmtoff);
        const int64_t first = (change.at + low - kWindow) / kStep * kStep;
        for (int64_t wall = first; wall <= change.at + high + kWindow; wall += kStep)
            CheckLocalTime(wall, offsets, near);
        for (const long offset : {change.before.gmtoff, change.after.gmtoff}) {
            CheckLocalTime(change.at + offset - 1, offsets, near);
            CheckLocalTime(change.at + offset, offsets, near);
        }

        // The zone cache itself, on both sides of the change, to the second.
        for (const int64_t t : {change.at - 1, change.at}) {
            if (InSpan(t) && zone_cache::OffsetAt(t) != HostState(t).gmtoff)
                Fail("the zone cache gives instant " + std::to_string(t) + " the offset "
                    + std::to_string(zone_cache::OffsetAt(t)) + ", localtime_r "
                    + std::to_string(HostState(t).gmtoff));
        }

        for (int64_t t = change.at - kWindow; t <= change.at + kWindow; t += kStep)
            CheckText(t);
        CheckText(change.at - 1);
        CheckText(change.at);
    }

    void CheckText(int64_t t)
    {
        if (!InSpan(t))
            return;
        ++m_instants;
        const std::string text = Narrow(CTimeValue(t).FormatTime(TIME_TEXT_FORMAT));
        const std::string host = HostText(t);
        if (text != host)
            Fail("instant " + std::to_string(t) + " shows " + text + ", localtime_r " + host);
    }

    void CheckLocalTime(int64_t wall, const std::set<long>& offsets, const std::vector<const Change*>& near)
    {
        // What the host says: the instants that show this local time.
        int64_t expected = 0;
        int shown = 0;
        for (const long offset : offsets) {
            const int64_t t = wall - offset;
            if (HostState(t).gmtoff == offset) {
                expected = shown == 0 ? t : std::max(expected, t);
                ++shown;
            }
        }
        std::string kind = shown == 1 ? "once" : "twice";
        LocalTimeRule rule = shown == 1 ? LocalTimeRule::Once : LocalTimeRule::Repeated;
        if (shown == 0) {
            // Skipped: read with the offset in force just after the latest change that skips it.
            const Change* skip = nullptr;
            for (const Change* c : near)
                if (c->at + c->before.gmtoff <= wall && wall < c->at + c->after.gmtoff)
                    skip = c;
            if (skip == nullptr) {
                Fail("local time " + std::to_string(wall)
                    + " is shown by no instant and skipped by no change");
                return;
            }
            expected = wall - skip->after.gmtoff;
            kind = "skipped";
            rule = LocalTimeRule::Skipped;
        }

        const std::time_t tt = static_cast<std::time_t>(wall);
        std::tm fields {};
        gmtime_r(&tt, &fields);
        char local[64];
        std::strftime(local, sizeof local, "%Y-%m-%d %H:%M:%S", &fields);
        const bool inSpan = InSpan(expected) && fields.tm_year + 1900 >= CTimeValue::kMinYear;
        int64_t got = 0;
        LocalTimeRule gotRule = LocalTimeRule::Once;
        HRESULT code = S_OK;
        try {
            // The dialog's construction with the flag -1 takes this same road.
            const LocalTimeReading reading = ReadLocalTime(fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
            got = reading.value.GetSeconds();
            gotRule = reading.rule;
        } catch (const COleException& e) {
            code = e.GetCode();
        }
        if (!inSpan) {
            if (code != E_INVALIDARG)
                Fail(std::string(local) + " lies outside the span but converts to " + std::to_string(got));
            return;
        }
        ++m_localTimes;
        if (code != S_OK || got != expected) {
            Fail(std::string(local) + " (" + kind + ") gives "
                + (code == S_OK ? std::to_string(got) : "a failure") + ", expected "
                + std::to_string(expected) + " (" + HostText(expected) + ")");
            return;
        }
        if (gotRule != rule)
            Fail(std::string(local) + " (" + kind + ") is said to be read by another rule");
        const std::string text = Narrow(CTimeValue(got).FormatTime(TIME_TEXT_FORMAT));
        if (text != HostText(got))
            Fail(std::string(local) + " gives " + std::to_string(got) + " shown as " + text + ", localtime_r "
                + HostText(got));
    }

    std::string m_zone;
    long long m_changes = 0;
    long long m_localTimes = 0;
    long long m_instants = 0;
    long long m_failures = 0;
};

// ------------------------------------------------------------------------------------------------
// The driver

struct Totals {
    long long zones = 0, changes = 0, localTimes = 0, instants = 0, failures = 0;
};

struct Child {
    pid_t pid;
    int out;
    std::string zone;
    std::string output;
};

// A child process for the zone, forked from this process, which has converted nothing yet: the
// child loads the zone afresh at its first conversion, writes its figures to a pipe and ends without
// the exit handlers (the leak check of a sanitizer build among them: the time value's own tests run
// it), which keeps a zone's process cheap even under the sanitizers.
bool Start(const std::string& zone, Child& child)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        setenv("TZ", zone.c_str(), 1);
        ZoneSweep sweep(zone);
        sweep.Run();
        const std::string figures = sweep.Figures();
        const bool written
            = write(fds[1], figures.data(), figures.size()) == static_cast<ssize_t>(figures.size());
        std::fflush(stderr);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    child.pid = pid;
    child.out = fds[0];
    child.zone = zone;
    return true;
}

void Collect(Child& child, Totals& totals)
{
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    long long changes = 0, localTimes = 0, instants = 0, failures = 0;
    if (!WIFEXITED(status)
        || std::sscanf(
               child.output.c_str(), "%lld %lld %lld %lld", &changes, &localTimes, &instants, &failures)
            != 4) {
        std::fprintf(stderr, "%s: the zone's process ended without its figures\n", child.zone.c_str());
        failures = std::max(failures, 1LL);
    }
    ++totals.zones;
    totals.changes += changes;
    totals.localTimes += localTimes;
    totals.instants += instants;
    totals.failures += failures;
}

int Drive()
{
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> zones = InstalledZones();
    if (zones.size() < 300) {
        std::fprintf(stderr, "only %zu zones found in %s: install the tzdata package\n", zones.size(),
            ZoneDirectory().c_str());
        return 1;
    }
    std::vector<std::string> all = zones;
    all.insert(all.end(), std::begin(kRuleStrings), std::end(kRuleStrings));

    const std::size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    Totals totals;
    std::vector<Child> running;
    std::size_t next = 0;
    while (next < all.size() || !running.empty()) {
        while (next < all.size() && running.size() < jobs) {
            Child child {};
            if (!Start(all[next], child)) {
                std::fprintf(stderr, "%s: cannot start a process\n", all[next].c_str());
                ++totals.failures;
            } else {
                running.push_back(std::move(child));
            }
            ++next;
        }
        std::vector<pollfd> fds;
        for (const Child& child : running)
            fds.push_back({child.out, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        for (std::size_t i = running.size(); i-- > 0;) {
            if (fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(running[i].out, buffer, sizeof buffer);
            if (n > 0) {
                running[i].output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            Collect(running[i], totals);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu zones of %s and %zu rule strings: %lld changes, %lld local times converted, %lld "
                "instants formatted, %lld failures, %.1f s with %zu processes at once\n",
        zones.size(), ZoneDirectory().c_str(), std::size(kRuleStrings), totals.changes, totals.localTimes,
        totals.instants, totals.failures, seconds, jobs);
    return totals.failures == 0 && totals.zones == static_cast<long long>(all.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--zone") == 0) {
        const char* tz = std::getenv("TZ");
        if (tz == nullptr || std::strcmp(tz, argv[2]) != 0) {
            std::fprintf(stderr, "start with TZ=%s\n", argv[2]);
            return 2;
        }
        ZoneSweep sweep(argv[2]);
        sweep.Run();
        std::fputs(sweep.Figures().c_str(), stdout);
        return 0;
    }
    return Drive();
}
