// Every zone of the installed tz database, a few zones whose clock counts leap seconds (right/...),
// and a few TZ rule strings with daylight-saving or standard periods of days and of hours, each in
// a process of its own (the zone loads once per process), judged against the host's own
// localtime_r and mktime:
//  - around every change of UTC offset, daylight-saving indicator or leap-second count from 1970
//    to 2037 and in the years 2500 and 2999, local times every ten minutes from six hours before
//    the change to six hours after it (and the seconds on either side of it), and at the span's
//    two ends (1970-01-01 and 3001-01-01) local times every ten minutes for a day on either side
//    (and the seconds on either side of each bound), convert with the flag -1 to
//      the instant that shows them, when one does (mktime's too);
//      the later instant, when two (or more) do;
//      the local time read with the offset in force just after the change, when none does (its
//      text is the local time less the gap: 02:30 gives 01:30);
//    and say which of the three rules read them, or fail when the instant lies outside the span;
//  - the text of each such instant, and of instants every ten minutes from six hours before the
//    change to six hours after it, equals localtime_r + strftime (hh:mm:60 for a leap second), or
//    is empty outside the span;
//  - the zone cache gives the seconds on either side of each change and bound the local time
//    that localtime_r shows.
// Each of these holds twice in each process: for the process's zone (TZ), and for the same zone
// named, read from its zone file by time/ZoneFile.h (a rule string from a zone file made of it).
// The changes are found here by probing localtime_r every hour and bisecting to the second.
//
//   time_value_sweep                 every zone and rule string, each in a child process, as many
//                                    at once as there are CPUs
//   time_value_sweep --zone <TZ>     one zone, in this process (TZ must already be set to it)
// The zone names are read from the tz database's tzdata.zi (TZDIR, else /usr/share/zoneinfo), or
// from zone1970.tab where that file is missing.

#include "time/Calendar.h"
#include "time/TimeValue.h"
#include "time/Zone.h"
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
#include <memory>
#include <optional>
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

// Zones whose clock counts leap seconds (their instants are not POSIX counts, and a leap second
// shows hh:mm:60); not in tzdata.zi.
constexpr const char* kLeapSecondZones[] = {
    "right/UTC",
    "right/Europe/Berlin",
    "right/America/New_York",
    "right/Pacific/Apia",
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

// What the host's clock shows at an instant: the offset of its local time (tm_gmtoff less the
// leap seconds counted so far, where the clock counts them) and whether it shows a leap second.
struct State {
    long gmtoff = 0;
    bool isdst = false;
    bool leap = false;
    friend bool operator==(const State&, const State&) = default;
};

State HostState(int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    localtime_r(&tt, &tm);
    // The leap seconds counted so far: how far the time of day lags behind t + tm_gmtoff's, less
    // than half a day either way (hh:mm:60 counts as the next minute's first second). Found from
    // the time of day alone, as this runs for every hour of seventy years in every zone.
    const int64_t timeOfDay = tm.tm_hour * kHour + tm.tm_min * 60 + tm.tm_sec;
    int64_t lag = ((t + tm.tm_gmtoff) % kDay - timeOfDay) % kDay;
    if (lag > kDay / 2)
        lag -= kDay;
    else if (lag <= -kDay / 2)
        lag += kDay;
    return {tm.tm_gmtoff - static_cast<long>(lag), tm.tm_isdst > 0, tm.tm_sec == 60};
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
    return calendar::YearStart(year);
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

// The zones a sweep judges: the process's own, and the same zone named (read from its zone file,
// or for a rule string from a zone file made of it), which must give the same.
struct Judged {
    const CZone* zone;
    const char* how;
};

class ZoneSweep {
public:
    ZoneSweep(std::string zone, std::vector<Judged> judged)
        : m_zone(std::move(zone))
        , m_judged(std::move(judged))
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
        SweepSpanEnd(CTimeValue::kMinSeconds);
        SweepSpanEnd(CTimeValue::kMaxSeconds);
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
        for (const int64_t t : {change.at - 1, change.at})
            CheckCache(t);

        for (int64_t t = change.at - kWindow; t <= change.at + kWindow; t += kStep)
            CheckText(t);
        CheckText(change.at - 1);
        CheckText(change.at);
    }

    // The span's ends, 1970-01-01 and 3001-01-01 (kMaxSeconds and kMaxLocalSeconds are the same
    // count, 07:59:59): local times every ten minutes for a day on either side, and the seconds
    // around each bound, as instants and as local times.
    void SweepSpanEnd(int64_t end)
    {
        std::vector<Change> changes;
        FindChanges(end - 3 * kDay, end + 3 * kDay, changes);
        std::set<long> offsets {HostState(end - 3 * kDay).gmtoff};
        std::vector<const Change*> near;
        for (const Change& change : changes) {
            offsets.insert(change.after.gmtoff);
            near.push_back(&change);
        }
        for (int64_t wall = end - kDay; wall <= end + kDay; wall += kStep)
            CheckLocalTime(wall, offsets, near);
        for (const int64_t d : {-1, 0, 1}) {
            CheckLocalTime(end + d, offsets, near);
            for (const long offset : offsets)
                CheckLocalTime(end + offset + d, offsets, near);
            CheckText(end + d);
            CheckCache(end + d);
            // The instant whose local time is the bound's count.
            CheckText(end - HostState(end).gmtoff + d);
        }
        for (int64_t t = end - kDay; t <= end + kDay; t += kStep)
            CheckText(t);
    }

    void CheckCache(int64_t t)
    {
        if (!InSpan(t))
            return;
        const State host = HostState(t);
        for (const Judged& judged : m_judged) {
            const zone_cache::CZoneCache& cache = judged.zone->Cache();
            const zone_cache::LocalTime local = cache.LocalTimeAt(t);
            if (local.wall != t + host.gmtoff || local.leapSecond != host.leap
                || cache.OffsetAt(t) != host.gmtoff)
                Fail(std::string(judged.how) + ": the zone cache gives instant " + std::to_string(t)
                    + " the count " + std::to_string(local.wall)
                    + (local.leapSecond ? " (a leap second)" : "") + ", localtime_r "
                    + std::to_string(t + host.gmtoff) + (host.leap ? " (a leap second)" : ""));
        }
    }

    void CheckText(int64_t t)
    {
        const bool inSpan = InSpan(t);
        const std::string host = inSpan ? HostText(t) : std::string();
        for (const Judged& judged : m_judged) {
            const std::string text = Narrow(CTimeValue(t).FormatTime(TIME_TEXT_FORMAT, *judged.zone));
            if (!inSpan) {
                if (!text.empty())
                    Fail(std::string(judged.how) + ": instant " + std::to_string(t)
                        + " lies outside the span but shows " + text);
                continue;
            }
            ++m_instants;
            if (text != host)
                Fail(std::string(judged.how) + ": instant " + std::to_string(t) + " shows " + text
                    + ", localtime_r " + host);
        }
    }

    void CheckLocalTime(int64_t wall, const std::set<long>& offsets, const std::vector<const Change*>& near)
    {
        // What the host says: the instants that show this local time.
        int64_t expected = 0;
        int shown = 0;
        for (const long offset : offsets) {
            const int64_t t = wall - offset;
            const State state = HostState(t);
            if (state.gmtoff == offset && !state.leap) {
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

        // Plain calendar arithmetic: where the clock counts leap seconds, gmtime_r counts them too.
        const calendar::CivilDate date = calendar::CivilFromDays(calendar::FloorDiv(wall, kDay));
        const int64_t secondOfDay = wall - calendar::FloorDiv(wall, kDay) * kDay;
        std::tm fields {};
        fields.tm_year = static_cast<int>(date.year - 1900);
        fields.tm_mon = date.month - 1;
        fields.tm_mday = date.day;
        fields.tm_hour = static_cast<int>(secondOfDay / kHour);
        fields.tm_min = static_cast<int>(secondOfDay / 60 % 60);
        fields.tm_sec = static_cast<int>(secondOfDay % 60);
        char local[64];
        std::strftime(local, sizeof local, "%Y-%m-%d %H:%M:%S", &fields);
        const bool inSpan = InSpan(expected) && fields.tm_year + 1900 >= CTimeValue::kMinYear;
        std::optional<int64_t> mktimeGives;
        if (inSpan && rule == LocalTimeRule::Once) {
            std::tm asked = fields;
            asked.tm_isdst = -1;
            mktimeGives = static_cast<int64_t>(mktime(&asked));
        }
        for (const Judged& judged : m_judged)
            CheckReading(judged, fields, local, inSpan, expected, kind, rule, mktimeGives);
    }

    // One zone's reading of a local time, against what the host says of it.
    void CheckReading(const Judged& judged, const std::tm& fields, const std::string& local, bool inSpan,
        int64_t expected, const std::string& kind, LocalTimeRule rule, std::optional<int64_t> mktimeGives)
    {
        const std::string what = std::string(judged.how) + ": " + local;
        int64_t got = 0;
        LocalTimeRule gotRule = LocalTimeRule::Once;
        HRESULT code = S_OK;
        try {
            // The dialog's construction with the flag -1 takes this same road.
            const LocalTimeReading reading = ReadLocalTime(*judged.zone, fields.tm_year + 1900,
                fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
            got = reading.value.GetSeconds();
            gotRule = reading.rule;
        } catch (const COleException& e) {
            code = e.GetCode();
        }
        if (!inSpan) {
            if (code != E_INVALIDARG)
                Fail(what + " lies outside the span but converts to " + std::to_string(got));
            return;
        }
        ++m_localTimes;
        if (code != S_OK || got != expected) {
            Fail(what + " (" + kind + ") gives " + (code == S_OK ? std::to_string(got) : "a failure")
                + ", expected " + std::to_string(expected) + " (" + HostText(expected) + ")");
            return;
        }
        if (gotRule != rule)
            Fail(what + " (" + kind + ") is said to be read by another rule");
        if (mktimeGives && *mktimeGives != got)
            Fail(what + " (once) gives " + std::to_string(got) + ", mktime " + std::to_string(*mktimeGives));
        const std::string text = Narrow(CTimeValue(got).FormatTime(TIME_TEXT_FORMAT, *judged.zone));
        if (text != HostText(got))
            Fail(what + " gives " + std::to_string(got) + " shown as " + text + ", localtime_r "
                + HostText(got));
    }

    std::string m_zone;
    std::vector<Judged> m_judged;
    long long m_changes = 0;
    long long m_localTimes = 0;
    long long m_instants = 0;
    long long m_failures = 0;
};

// A zone file holding nothing but a rule string: one transition, long before the span, after which
// the C library reads the footer (with no transition at all it would not).
std::string RuleZoneFile(const std::string& rule)
{
    const auto number = [](std::string& out, int64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i) & 0xFF));
    };
    const auto header = [&](std::string& out, int timecnt) {
        out += "TZif2";
        out.append(15, '\0');
        for (const int count : {0, 0, 0, timecnt, 1, 1})
            number(out, count, 4);
    };
    std::string file;
    header(file, 0);
    file.append(6 + 1, '\0'); // one type (UTC), one abbreviation byte
    header(file, 1);
    number(file, -(int64_t {1} << 59), 8);
    file.append(1 + 6 + 1, '\0');
    return file + "\n" + rule + "\n";
}

bool IsRuleString(const std::string& zone)
{
    return std::find(std::begin(kRuleStrings), std::end(kRuleStrings), zone) != std::end(kRuleStrings);
}

// The sweep of one zone, TZ set to it: the process's zone and the zone named. Its figures, one line.
std::string SweepZone(const std::string& zone)
{
    const std::unique_ptr<CZone> named
        = IsRuleString(zone) ? CZone::FromBytes(zone, RuleZoneFile(zone)) : CZone::Load(zone);
    if (named == nullptr) {
        std::fprintf(stderr, "%s: cannot be loaded by its name\n", zone.c_str());
        return "0 0 0 1\n";
    }
    ZoneSweep sweep(zone, {{&CZone::Session(), "TZ"}, {named.get(), "named"}});
    sweep.Run();
    return sweep.Figures();
}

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
        const std::string figures = SweepZone(zone);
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
    // Without its file a right/ zone would be swept as UTC, the C library saying nothing.
    bool missing = false;
    for (const char* zone : kLeapSecondZones) {
        if (!std::filesystem::exists(ZoneDirectory() / zone)) {
            std::fprintf(stderr, "the zone file %s is missing (Debian: tzdata-legacy, or tzdata up to 12)\n",
                (ZoneDirectory() / zone).c_str());
            missing = true;
        }
    }
    if (missing)
        return 1;
    all.insert(all.end(), std::begin(kLeapSecondZones), std::end(kLeapSecondZones));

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
    std::printf("%zu zones of %s, %zu with leap seconds and %zu rule strings: %lld changes, %lld local times "
                "converted, %lld instants formatted, %lld failures, %.1f s with %zu processes at once\n",
        zones.size(), ZoneDirectory().c_str(), all.size() - zones.size() - std::size(kRuleStrings),
        std::size(kRuleStrings), totals.changes, totals.localTimes, totals.instants, totals.failures, seconds,
        jobs);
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
        std::fputs(SweepZone(argv[2]).c_str(), stdout);
        return 0;
    }
    return Drive();
}
