// The time value. Knows nothing of windows: standard library, the C library's
// calendar-time functions (tzset, localtime_r, wcsftime) and platform/Exception.h only.
//
// How the zone is used
// --------------------
// The C library is asked about the zone only through localtime_r (UTC offset tm_gmtoff and the
// daylight-saving indicator tm_isdst of an instant), and only while a cache is being filled. The
// conversions themselves (calendar fields to an instant; instant to local text) are computed here
// from that cache: never through mktime, whose choice for skipped and repeated local times differs
// from ours (see the daylight-saving decision below), and never through localtime_r on the hot
// path, which would cost a lock and a table search per call.
//
// The cache is a table per UTC year (1969 .. 3002, the years that the span and its margins
// touch), filled lazily, each year at most once, under one mutex, published through an atomic
// ready flag. A year's table is a short list of segments: the instant a segment starts, its UTC
// offset, its daylight-saving indicator, the standard offset in force during it and the
// daylight-saving shift that applies during it. The segments come from probing localtime_r every
// six days (less than the shortest daylight-saving or standard period in the tz database, 601200 s)
// and bisecting each change to the second; a change of offset, of the indicator or of either
// derived value starts a new segment.
//
// Standard offset at an instant: its UTC offset when it is not daylight-saving time, otherwise
// the UTC offset of the nearest instant that is not, searched both ways up to kNeighbourWindow
// (three years); with none there the instant's own offset (shift zero). The daylight-saving shift
// at a daylight-saving instant is its offset less that standard offset. At a standard instant the
// shift (used only for a positive flag) is the shift of the nearest daylight-saving instant within
// kNeighbourWindow, and ZERO when the zone has no daylight-saving time that near: a positive flag
// then means nothing, as with glibc's mktime and the Windows C runtime for zones without
// daylight-saving time. "Nearest" is by distance in seconds, ties going to the earlier side.
//
// Consequences worth knowing (checked against localtime_r for every zone of the tz database):
// the text of every instant equals the C library's, and text -> fields -> instant gives the same
// instant back except where a local time occurs twice. There the later instant comes back, but in
// zones whose tz data marks WINTER time as daylight-saving time (negative shift: Europe/Dublin,
// Africa/Windhoek, Africa/Casablanca in Debian's tzdata) the earlier one does: the
// daylight-saving decision taken literally on the host's indicator. A few historical changes
// between two daylight-saving offsets, or of the standard offset in the middle of a
// daylight-saving period (America/Cancun 1998, America/Montevideo 1974, Europe/Lisbon 1992,
// Europe/Simferopol 1994, Pacific/Apia 2011), give wrong instants for local times within a few
// hours of the change: the one decision on s cannot see both changes.

#include "time/TimeValue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

using std::int32_t;
using std::int64_t;

constexpr int64_t kSecondsPerDay = 86400;

constexpr int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (H. Hinnant's
// days_from_civil). The day may exceed the month's length: it then lands in the following month.
constexpr int64_t DaysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yoe = year - era * 400; // [0, 399]
    const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5; // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy; // [0, 146096]
    return era * 146097 + doe - 719468 + (day - 1);
}

struct CivilDate {
    int64_t year;
    int month; // 1..12
    int day; // 1..31
};

// The inverse (H. Hinnant's civil_from_days).
constexpr CivilDate CivilFromDays(int64_t days)
{
    days += 719468;
    const int64_t era = FloorDiv(days, 146097);
    const int64_t doe = days - era * 146097; // [0, 146096]
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100); // [0, 365]
    const int64_t mp = (5 * doy + 2) / 153; // [0, 11]
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr int64_t YearStart(int64_t year)
{
    return DaysFromCivil(year, 1, 1) * kSecondsPerDay;
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2011, 2, 29) == DaysFromCivil(2011, 3, 1));
static_assert(YearStart(2011) == 1293840000);
static_assert(CivilFromDays(DaysFromCivil(2000, 2, 29)).day == 29);
static_assert(
    CTimeValue::kMaxSeconds == DaysFromCivil(3001, 1, 1) * kSecondsPerDay + 7 * 3600 + 59 * 60 + 59);

// Years whose tables the conversions may consult. Construction rejects wall-clock counts more
// than kWallMargin outside the span before looking anything up, and looks up at most
// kStandardProbe (plus the offsets) away from the wall-clock count, so every instant looked up
// lies within [-6 days, kMaxSeconds + 6 days]: UTC years 1969 .. 3001. 3002 is kept as a margin.
constexpr int kFirstYear = 1969;
constexpr int kLastYear = 3002;
constexpr int kYearCount = kLastYear - kFirstYear + 1;
constexpr int64_t kFirstInstant = YearStart(kFirstYear);
constexpr int64_t kLastInstant = YearStart(kLastYear + 1) - 1;

// Offsets are assumed to be below two days in size (POSIX allows at most 24:59:59, the tz
// database has nothing near that) and changes of the standard offset to be more than four days
// apart (they are years apart).
constexpr int64_t kStandardProbe = 2 * kSecondsPerDay;
constexpr int64_t kWallMargin = 4 * kSecondsPerDay;

// How far the nearest standard (or daylight-saving) instant is searched.
constexpr int64_t kNeighbourWindow = 3 * 31556952; // three Gregorian years of 365.2425 days

// Probing step: below the shortest daylight-saving period (601200 s, America/Recife 2000) and the
// shortest standard period between two daylight-saving ones (694800 s) that the tz database knows.
constexpr int64_t kProbeStep = 6 * kSecondsPerDay;

// Raw years probed: a year's derived values need neighbours up to two windows away.
constexpr int kRawMargin = 7;
constexpr int kRawFirstYear = kFirstYear - kRawMargin;
constexpr int kRawLastYear = kLastYear + kRawMargin;
constexpr int kRawCount = kRawLastYear - kRawFirstYear + 1;
static_assert(
    YearStart(kFirstYear) - YearStart(kFirstYear - kRawMargin) > 2 * kNeighbourWindow + kSecondsPerDay);

// ---------------------------------------------------------------------------------------------
// Zone settings

std::once_flag g_zoneOnce;
std::atomic<bool> g_zoneLoaded {false};

void LoadZoneSettings()
{
    std::call_once(g_zoneOnce, [] {
        // TZ when it is set and not empty, otherwise the host's configured zone. The C
        // library alone reads an empty TZ as UTC, so an empty TZ is removed before tzset loads the
        // settings; tzset (not the _r functions, which load only once) also makes the C library
        // forget any zone it may have loaded earlier from the empty variable.
        if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz == '\0')
            ::unsetenv("TZ");
        ::tzset();
        g_zoneLoaded.store(true, std::memory_order_release);
    });
}

inline void EnsureZoneSettings()
{
    if (!g_zoneLoaded.load(std::memory_order_acquire))
        LoadZoneSettings();
}

// ---------------------------------------------------------------------------------------------
// The raw behaviour of the zone, as localtime_r reports it

struct ZoneState {
    int32_t gmtoff = 0;
    bool isdst = false;
    friend bool operator==(const ZoneState&, const ZoneState&) = default;
};

ZoneState Probe(int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    if (::localtime_r(&tt, &tm) == nullptr)
        return {};
    return {static_cast<int32_t>(tm.tm_gmtoff), tm.tm_isdst > 0};
}

struct RawSegment {
    int64_t start;
    int32_t gmtoff;
    bool isdst;
};

struct RawYear {
    bool filled = false;
    std::vector<RawSegment> segments; // the first starts at the year's first second
};

// One year of raw segments: probes every kProbeStep and at the year's last second, and bisects
// every change to the second.
std::vector<RawSegment> ProbeYear(int year)
{
    const int64_t begin = YearStart(year);
    const int64_t end = YearStart(year + 1) - 1;
    std::vector<RawSegment> segments;
    ZoneState current = Probe(begin);
    segments.push_back({begin, current.gmtoff, current.isdst});
    int64_t known = begin; // last instant known to be in state `current`
    for (int64_t t = begin; t < end;) {
        t = std::min(t + kProbeStep, end);
        const ZoneState probed = Probe(t);
        while (!(probed == current)) {
            int64_t lo = known; // state `current`
            int64_t hi = t; // another state
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                if (Probe(mid) == current)
                    lo = mid;
                else
                    hi = mid;
            }
            current = Probe(hi);
            segments.push_back({hi, current.gmtoff, current.isdst});
            known = hi;
        }
        known = t;
    }
    return segments;
}

// ---------------------------------------------------------------------------------------------
// Derived values over a stretch of raw segments

class Neighbourhood {
public:
    Neighbourhood(std::vector<RawSegment> raw, int64_t end)
        : m_raw(std::move(raw))
        , m_end(end)
    {
    }

    [[nodiscard]] std::size_t Size() const { return m_raw.size(); }
    [[nodiscard]] const RawSegment& operator[](std::size_t i) const { return m_raw[i]; }
    [[nodiscard]] int64_t Last(std::size_t i) const // last second of segment i
    {
        return (i + 1 < m_raw.size() ? m_raw[i + 1].start : m_end) - 1;
    }

    // Standard offset at instant t of segment i.
    [[nodiscard]] int32_t StandardAt(std::size_t i, int64_t t) const
    {
        return m_raw[i].isdst ? StandardPick(i).Choose(t) : m_raw[i].gmtoff;
    }

    // Daylight-saving shift that applies at instant t of segment i.
    [[nodiscard]] int32_t ShiftAt(std::size_t i, int64_t t) const
    {
        return m_raw[i].isdst ? m_raw[i].gmtoff - StandardAt(i, t) : ShiftPick(i).Choose(t);
    }

    // Instants inside segment i where StandardAt or ShiftAt may change.
    void Breakpoints(std::size_t i, std::vector<int64_t>& out) const
    {
        (m_raw[i].isdst ? StandardPick(i) : ShiftPick(i)).Breakpoints(out);
    }

private:
    // A value taken from the nearest of two anchors (the last instant of an earlier segment, the
    // first of a later one), each only within kNeighbourWindow; the fallback when neither is.
    struct Pick {
        bool hasPrev = false;
        int64_t prevAnchor = 0;
        int32_t prevValue = 0;
        bool hasNext = false;
        int64_t nextAnchor = 0;
        int32_t nextValue = 0;
        int32_t fallback = 0;

        [[nodiscard]] int32_t Choose(int64_t t) const
        {
            const bool prevOk = hasPrev && t - prevAnchor <= kNeighbourWindow;
            const bool nextOk = hasNext && nextAnchor - t <= kNeighbourWindow;
            if (prevOk && nextOk)
                return t - prevAnchor <= nextAnchor - t ? prevValue : nextValue;
            if (prevOk)
                return prevValue;
            if (nextOk)
                return nextValue;
            return fallback;
        }

        void Breakpoints(std::vector<int64_t>& out) const
        {
            if (hasPrev)
                out.push_back(prevAnchor + kNeighbourWindow + 1);
            if (hasNext)
                out.push_back(nextAnchor - kNeighbourWindow);
            if (hasPrev && hasNext) // the earlier anchor wins while 2t <= prev + next
                out.push_back(FloorDiv(prevAnchor + nextAnchor, 2) + 1);
        }
    };

    // For a daylight-saving segment: the offsets of the nearest standard instants.
    [[nodiscard]] Pick StandardPick(std::size_t i) const
    {
        Pick pick;
        pick.fallback = m_raw[i].gmtoff;
        for (std::size_t j = i; j-- > 0;) {
            if (!m_raw[j].isdst) {
                pick.hasPrev = true;
                pick.prevAnchor = Last(j);
                pick.prevValue = m_raw[j].gmtoff;
                break;
            }
        }
        for (std::size_t k = i + 1; k < m_raw.size(); ++k) {
            if (!m_raw[k].isdst) {
                pick.hasNext = true;
                pick.nextAnchor = m_raw[k].start;
                pick.nextValue = m_raw[k].gmtoff;
                break;
            }
        }
        return pick;
    }

    // For a standard segment: the shifts of the nearest daylight-saving instants.
    [[nodiscard]] Pick ShiftPick(std::size_t i) const
    {
        Pick pick;
        pick.fallback = 0;
        for (std::size_t j = i; j-- > 0;) {
            if (m_raw[j].isdst) {
                pick.hasPrev = true;
                pick.prevAnchor = Last(j);
                pick.prevValue = m_raw[j].gmtoff - StandardAt(j, pick.prevAnchor);
                break;
            }
        }
        for (std::size_t k = i + 1; k < m_raw.size(); ++k) {
            if (m_raw[k].isdst) {
                pick.hasNext = true;
                pick.nextAnchor = m_raw[k].start;
                pick.nextValue = m_raw[k].gmtoff - StandardAt(k, pick.nextAnchor);
                break;
            }
        }
        return pick;
    }

    std::vector<RawSegment> m_raw;
    int64_t m_end;
};

// ---------------------------------------------------------------------------------------------
// The per-year cache

struct Segment {
    int64_t start;
    int32_t gmtoff; // UTC offset, seconds east
    int32_t stdoff; // standard offset in force, seconds east
    int32_t shift; // daylight-saving shift that applies (gmtoff - stdoff while isdst)
    bool isdst;
};

struct YearTable {
    std::atomic<bool> ready {false};
    // Written once under g_fillMutex before `ready` is set, read-only afterwards.
    bool uniformStandard
        = false; // one standard offset from kStandardProbe before the year to kStandardProbe after
    int32_t standard = 0; // that offset, when uniform
    std::vector<Segment> segments; // the first starts at the year's first second
};

// The first second of each UTC year of the cache, and of the year after.
constexpr std::array<int64_t, kYearCount + 1> kYearStarts = [] {
    std::array<int64_t, kYearCount + 1> starts {};
    for (int i = 0; i <= kYearCount; ++i)
        starts[static_cast<std::size_t>(i)] = YearStart(kFirstYear + i);
    return starts;
}();

// Index of the UTC year of t: a multiplication's estimate, off by at most one (checked below).
constexpr int64_t kAverageYear = 31556952;
constexpr int YearIndexEstimate(int64_t t)
{
    return static_cast<int>((t - kFirstInstant) / kAverageYear);
}
constexpr bool EstimateIsNearEverywhere()
{
    for (int i = 0; i < kYearCount; ++i) {
        const int64_t ends[]
            = {kYearStarts[static_cast<std::size_t>(i)], kYearStarts[static_cast<std::size_t>(i) + 1] - 1};
        for (const int64_t t : ends) {
            const int estimate = YearIndexEstimate(t);
            if (estimate < i - 1 || estimate > i + 1 || estimate > kYearCount - 1)
                return false;
        }
    }
    return true;
}
static_assert(EstimateIsNearEverywhere());

inline int YearIndex(int64_t t) // t within [kFirstInstant, kLastInstant]
{
    int i = YearIndexEstimate(t);
    if (t < kYearStarts[static_cast<std::size_t>(i)])
        --i;
    else if (t >= kYearStarts[static_cast<std::size_t>(i) + 1])
        ++i;
    return i;
}

std::mutex g_fillMutex;
std::array<RawYear, kRawCount> g_raw; // guarded by g_fillMutex
std::array<YearTable, kYearCount> g_years;

const std::vector<RawSegment>& RawYearSegments(int year) // g_fillMutex held
{
    RawYear& slot = g_raw[static_cast<std::size_t>(year - kRawFirstYear)];
    if (!slot.filled) {
        slot.segments = ProbeYear(year);
        slot.filled = true;
    }
    return slot.segments;
}

// The derived segments over [first, last].
std::vector<Segment> BuildSegments(const Neighbourhood& zone, int64_t first, int64_t last)
{
    std::vector<Segment> segments;
    std::vector<int64_t> points;
    for (std::size_t i = 0; i < zone.Size(); ++i) {
        const int64_t from = std::max(zone[i].start, first);
        const int64_t to = std::min(zone.Last(i), last);
        if (from > to)
            continue;
        points.assign(1, from);
        zone.Breakpoints(i, points);
        std::sort(points.begin(), points.end());
        for (const int64_t p : points) {
            if (p < from || p > to)
                continue;
            const Segment segment {
                p, zone[i].gmtoff, zone.StandardAt(i, p), zone.ShiftAt(i, p), zone[i].isdst};
            if (!segments.empty()) {
                const Segment& back = segments.back();
                if (back.gmtoff == segment.gmtoff && back.stdoff == segment.stdoff
                    && back.shift == segment.shift && back.isdst == segment.isdst)
                    continue;
            }
            segments.push_back(segment);
        }
    }
    return segments;
}

void FillYear(int index)
{
    const std::lock_guard<std::mutex> lock(g_fillMutex);
    YearTable& table = g_years[static_cast<std::size_t>(index)];
    if (table.ready.load(std::memory_order_relaxed))
        return;

    const int year = kFirstYear + index;
    std::vector<RawSegment> raw;
    for (int y = year - kRawMargin; y <= year + kRawMargin; ++y) {
        for (const RawSegment& segment : RawYearSegments(y)) {
            if (raw.empty() || raw.back().gmtoff != segment.gmtoff || raw.back().isdst != segment.isdst)
                raw.push_back(segment);
        }
    }
    const Neighbourhood zone(std::move(raw), YearStart(year + kRawMargin + 1));

    const int64_t first = YearStart(year);
    const int64_t last = YearStart(year + 1) - 1;
    const std::vector<Segment> around = BuildSegments(zone, first - kStandardProbe, last + kStandardProbe);
    table.uniformStandard = std::all_of(
        around.begin(), around.end(), [&](const Segment& s) { return s.stdoff == around.front().stdoff; });
    table.standard = around.front().stdoff;
    table.segments = BuildSegments(zone, first, last);
    table.ready.store(true, std::memory_order_release);
}

// The year's table, filled if need be. May throw std::bad_alloc while filling.
inline const YearTable& Table(int index)
{
    const YearTable& table = g_years[static_cast<std::size_t>(index)];
    if (!table.ready.load(std::memory_order_acquire)) [[unlikely]]
        FillYear(index);
    return table;
}

inline const Segment& Find(const YearTable& table, int64_t t)
{
    const Segment* segments = table.segments.data();
    std::size_t n = table.segments.size();
    while (n > 1 && segments[n - 1].start > t)
        --n;
    return segments[n - 1];
}

// The cached behaviour of the zone at instant t. May throw std::bad_alloc while filling.
inline const Segment& SegmentAt(int64_t t)
{
    t = std::clamp(t, kFirstInstant, kLastInstant);
    return Find(Table(YearIndex(t)), t);
}

// The standard offset in force for a wall-clock count (local time read as if it were UTC) of the
// given year. Away from a change of the standard offset it is the one in force around the
// wall-clock count. Where a change makes the wall-clock count ambiguous (the offset decreases: the
// count occurs under both) or skipped (it increases), the offset that takes effect at the change is
// used - as the daylight-saving decision does: an ambiguous count gives its later instant, a
// skipped one the instant one change before.
inline int32_t StandardOffsetForWall(int64_t wall, int year)
{
    const YearTable& table = Table(year - kFirstYear);
    if (table.uniformStandard) [[likely]]
        return table.standard;
    const int32_t before = SegmentAt(wall - kStandardProbe).stdoff;
    const int32_t after = SegmentAt(wall + kStandardProbe).stdoff;
    if (before == after)
        return before;
    return SegmentAt(wall - std::min(before, after)).stdoff;
}

// ---------------------------------------------------------------------------------------------
// Formatting helpers

class Output {
public:
    [[nodiscard]] bool Put(char16_t c)
    {
        if (m_size >= CTimeValue::kFormatBufferSize - 1)
            return false;
        m_buffer[m_size++] = c;
        return true;
    }
    [[nodiscard]] bool PutTwoDigits(int value)
    {
        if (m_size + 2 > CTimeValue::kFormatBufferSize - 1)
            return false;
        m_buffer[m_size++] = static_cast<char16_t>(u'0' + value / 10);
        m_buffer[m_size++] = static_cast<char16_t>(u'0' + value % 10);
        return true;
    }
    [[nodiscard]] bool PutYear(int64_t year)
    {
        if (year >= 1000 && year <= 9999) { // every year of the span
            if (m_size + 4 > CTimeValue::kFormatBufferSize - 1)
                return false;
            const int y = static_cast<int>(year);
            m_buffer[m_size++] = static_cast<char16_t>(u'0' + y / 1000);
            m_buffer[m_size++] = static_cast<char16_t>(u'0' + y / 100 % 10);
            m_buffer[m_size++] = static_cast<char16_t>(u'0' + y / 10 % 10);
            m_buffer[m_size++] = static_cast<char16_t>(u'0' + y % 10);
            return true;
        }
        const std::u16string text = [year] {
            const std::string digits = std::to_string(year);
            return std::u16string(digits.begin(), digits.end());
        }();
        for (const char16_t c : text)
            if (!Put(c))
                return false;
        return true;
    }
    // A code point from the C library's wide output (UTF-32 on this platform) as UTF-16.
    [[nodiscard]] bool PutCodePoint(char32_t c)
    {
        if (c < 0x10000)
            return Put(static_cast<char16_t>(c));
        if (c > 0x10FFFF)
            return Put(u'\uFFFD');
        if (m_size + 2 > CTimeValue::kFormatBufferSize - 1)
            return false;
        c -= 0x10000;
        m_buffer[m_size++] = static_cast<char16_t>(0xD800 + (c >> 10));
        m_buffer[m_size++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        return true;
    }
    [[nodiscard]] std::u16string Text() const
    {
        return std::u16string(m_buffer, static_cast<std::size_t>(m_size));
    }
    [[nodiscard]] bool Empty() const { return m_size == 0; }

private:
    char16_t m_buffer[CTimeValue::kFormatBufferSize];
    int m_size = 0;
};

bool IsSpecificationFlag(char16_t c)
{
    return c == u'_' || c == u'-' || c == u'0' || c == u'^' || c == u'#' || c == u'+'
        || (c >= u'0' && c <= u'9') || c == u'E' || c == u'O';
}

// Expands one conversion [conversion, conversionEnd) with the C library's wcsftime. A sentinel
// character in front of it tells an empty expansion (returns 1) from one that does not fit
// (returns 0), which wcsftime reports alike.
bool ExpandWithCLibrary(
    const char16_t* conversion, const char16_t* conversionEnd, const std::tm& tm, Output& out)
{
    constexpr std::size_t kSpecCapacity = 64;
    wchar_t fixedSpec[kSpecCapacity];
    std::wstring longSpec; // only for absurdly long flag and width runs
    wchar_t* wideSpec = fixedSpec;
    const auto length = static_cast<std::size_t>(conversionEnd - conversion);
    if (length + 2 > kSpecCapacity) {
        longSpec.resize(length + 2);
        wideSpec = longSpec.data();
    }
    std::size_t n = 0;
    wideSpec[n++] = L'\x1';
    for (const char16_t* p = conversion; p < conversionEnd; ++p) {
        char32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p + 1 < conversionEnd && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        wideSpec[n++] = static_cast<wchar_t>(c);
    }
    wideSpec[n] = L'\0';

    wchar_t expanded[CTimeValue::kFormatBufferSize + 2]; // sentinel + up to 128 + terminator
    const std::size_t produced = std::wcsftime(expanded, std::size(expanded), wideSpec, &tm);
    if (produced == 0)
        return false; // more than 128 characters: the whole expansion is too long
    for (std::size_t i = 1; i < produced; ++i)
        if (!out.PutCodePoint(static_cast<char32_t>(expanded[i])))
            return false;
    return true;
}

std::u16string Format(int64_t t, const char16_t* format)
{
    const Segment& segment = SegmentAt(t);
    const int64_t local = t + segment.gmtoff;
    if (local > CTimeValue::kMaxLocalSeconds)
        return {};
    // Local time is at least 1969-12-29 here (t >= 0, offsets below two days): count in unsigned
    // arithmetic from 0000-03-01, which needs no floor corrections (H. Hinnant's civil_from_days).
    static_assert(kFirstInstant + 719468 * kSecondsPerDay > 0);
    const auto shifted = static_cast<std::uint64_t>(local + 719468 * kSecondsPerDay);
    const auto z = static_cast<std::uint32_t>(shifted / kSecondsPerDay);
    const auto secondOfDay = static_cast<int>(shifted - std::uint64_t {z} * kSecondsPerDay);
    const std::uint32_t era = z / 146097;
    const std::uint32_t doe = z - era * 146097;
    const std::uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::uint32_t mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int64_t>(yoe) + static_cast<int64_t>(era) * 400 + (date.month <= 2 ? 1 : 0);

    Output out;
    std::tm tm {};
    bool haveTm = false;
    for (const char16_t* p = format; *p != u'\0';) {
        if (*p != u'%') {
            if (!out.Put(*p++))
                return {};
            continue;
        }
        bool ok = true;
        switch (p[1]) {
        case u'Y':
            ok = out.PutYear(date.year);
            break;
        case u'm':
            ok = out.PutTwoDigits(date.month);
            break;
        case u'd':
            ok = out.PutTwoDigits(date.day);
            break;
        case u'H':
            ok = out.PutTwoDigits(secondOfDay / 3600);
            break;
        case u'M':
            ok = out.PutTwoDigits(secondOfDay / 60 % 60);
            break;
        case u'S':
            ok = out.PutTwoDigits(secondOfDay % 60);
            break;
        case u'%':
            ok = out.Put(u'%');
            break;
        default: {
            // Any other conversion: flags, width, an E or O modifier, then the conversion
            // character (a surrogate pair counts as one); handed whole to the C library with the
            // C library's own broken-down time, tm_gmtoff and tm_zone included.
            const char16_t* end = p + 1;
            while (*end != u'\0' && IsSpecificationFlag(*end))
                ++end;
            if (*end != u'\0') {
                const bool pair = *end >= 0xD800 && *end <= 0xDBFF && end[1] >= 0xDC00 && end[1] <= 0xDFFF;
                end += pair ? 2 : 1;
            }
            if (!haveTm) {
                const std::time_t tt = static_cast<std::time_t>(t);
                if (::localtime_r(&tt, &tm) == nullptr)
                    return {};
                haveTm = true;
            }
            if (!ExpandWithCLibrary(p, end, tm, out))
                return {};
            p = end;
            continue;
        }
        }
        if (!ok)
            return {};
        p += 2;
    }
    if (out.Empty())
        return {};
    return out.Text();
}

} // namespace

CTimeValue::CTimeValue(int year, int month, int day, int hour, int minute, int second, int dstFlag)
{
    // The fields, in this order: the first out of its range fails with E_FAIL. The day bound is 31
    // for every month (a later day rolls over below); the year has no upper bound here.
    if (year < kMinYear)
        ThrowFailureCode(E_FAIL);
    if (month < 1 || month > 12)
        ThrowFailureCode(E_FAIL);
    if (day < 1 || day > 31)
        ThrowFailureCode(E_FAIL);
    if (hour < 0 || hour > 23)
        ThrowFailureCode(E_FAIL);
    if (minute < 0 || minute > 59)
        ThrowFailureCode(E_FAIL);
    if (second < 0 || second > 59)
        ThrowFailureCode(E_FAIL);

    // Years before 1969 or after 3001 cannot reach the span in any zone (E_INVALIDARG, as below);
    // rejecting them here also keeps the arithmetic far from overflow (year 2147483647).
    if (year < 1969 || year > 3001)
        ThrowFailureCode(E_INVALIDARG);

    // The wall-clock count. A day beyond the month's end rolls into the next month.
    const int64_t wall
        = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
    if (wall < CTimeValue::kMinSeconds - kWallMargin || wall > kMaxLocalSeconds + kWallMargin)
        ThrowFailureCode(E_INVALIDARG);

    EnsureZoneSettings();
    int64_t result = 0;
    int32_t resultOffset = 0;
    try {
        // The standard reading s.
        const int64_t standard = wall - StandardOffsetForWall(wall, year);

        // The daylight-saving decision is taken ONCE, on the standard reading s, and not repeated
        // for the result r (glibc's mktime searches for a consistent reading instead and differs
        // exactly here). Hence, with the clock going
        // forward at 02:00 (EST5EDT 2021-03-14), the skipped 02:30 reads s = 07:30 UTC, which is
        // daylight-saving time, so r = s - 1 h = 06:30 UTC, whose text is 01:30 (EST); and the
        // repeated 01:30 of 2021-11-07 reads s = 06:30 UTC, already standard time, so r = s: the
        // later of its two instants.
        result = standard;
        const Segment& atStandard = SegmentAt(standard);
        resultOffset = atStandard.gmtoff;
        if (dstFlag > 0 || (dstFlag < 0 && atStandard.isdst))
            result = standard - atStandard.shift;

        // The span check needs the local time of r only near the end of the span: further from it, r plus
        // any offset (below two days) stays inside, so the offset at s may stand in for it.
        if (result != standard && result > kMaxLocalSeconds - kStandardProbe && result <= kMaxSeconds)
            resultOffset = SegmentAt(result).gmtoff;
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }

    // Inside the span, instant and local time both.
    if (result < kMinSeconds || result > kMaxSeconds || result + resultOffset > kMaxLocalSeconds)
        ThrowFailureCode(E_INVALIDARG);
    m_seconds = result;
}

std::u16string CTimeValue::FormatTime(const char16_t* format) const
{
    if (format == nullptr)
        return {};
    if (m_seconds < kMinSeconds || m_seconds > kMaxSeconds)
        return {};
    EnsureZoneSettings();
    try {
        return Format(m_seconds, format);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
}

bool CTimeValue::ZoneSettingsLoaded() noexcept
{
    return g_zoneLoaded.load(std::memory_order_acquire);
}
