// The time value. Knows nothing of windows: standard library, the C library's
// calendar-time functions (tzset, localtime_r, wcsftime) and platform/Exception.h only.
//
// How the zone is used
// --------------------
// The C library is asked about the zone only through localtime_r (UTC offset tm_gmtoff and the
// daylight-saving indicator tm_isdst of an instant), and only while a cache is being filled. The
// conversions themselves (calendar fields to an instant; instant to local text) are computed here
// from that cache: never through mktime, whose choice for skipped and repeated local times differs
// from ours, and never through localtime_r on the hot path, which would cost a lock and a table
// search per call.
//
// The cache is made of chunks of 2^21 s (about 24 days) covering UTC years 1962 .. 3009, filled
// lazily, each at most once, under one mutex, and published through an atomic pointer. A chunk is
// a short list of segments over its own instants and two days on either side: the instant a
// segment starts, its UTC offset and its daylight-saving indicator. The segments come from probing
// localtime_r every hour and bisecting each change to the second, so every change that bounds a
// period of an hour or more is seen, however short the period (a TZ rule string may give
// daylight-saving time for a few days or hours: "AAA5BBB,J100/2,J102/2"). Filling a chunk takes
// about 680 calls: 30 to 60 microseconds where a call costs 40 ns, 0.2 to 0.3 ms in a zone file's
// years past its table, where each call parses the zone's rule string.
//
// A negative flag (the dialog's) lets the offsets decide alone, as the host's localtime_r shows
// them: a local time shown by one instant gives that instant, one shown by two gives the later,
// one the clock skips gives the instant one change earlier (ReadWall). The indicator plays no part,
// so winter time that tz data marks as daylight-saving time with a negative shift (Europe/Dublin,
// Africa/Windhoek, Africa/Casablanca in Debian's tzdata), a change of the standard offset within
// hours of a daylight-saving change (America/Cancun 1998, Europe/Simferopol 1994,
// America/Montevideo 1974) and a skipped day (Pacific/Apia 2011-12-30) follow the same three rules.
// tests/time_value_sweep.cpp checks them, and the text of every instant, around every change of
// every zone of the installed tz database against localtime_r.
//
// A flag of 0 or more says which time the fields are: the standard reading s (the wall-clock count
// less the standard offset in force), less the daylight-saving shift at s for a positive flag.
// Standard offset at an instant: its UTC offset when it is not daylight-saving time, otherwise the
// UTC offset of the nearest instant that is not, searched both ways up to kNeighbourWindow (three
// years); with none there the instant's own offset (shift zero). The daylight-saving shift at a
// daylight-saving instant is its offset less that standard offset; at a standard instant the shift
// of the nearest daylight-saving instant within kNeighbourWindow, and ZERO when the zone has no
// daylight-saving time that near: a positive flag then means nothing, as with glibc's mktime and
// the Windows C runtime for zones without daylight-saving time. "Nearest" is by distance in
// seconds, ties going to the earlier side.

#include "time/TimeValue.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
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

// The instants the conversions look at. Construction rejects wall-clock counts more than
// kWallMargin outside the span before looking anything up, and an instant that shows a wall-clock
// count lies less than kMaxOffset from it, so every instant looked up for a negative flag or for
// formatting lies within UTC years 1969 .. 3001 (3002 is kept as a margin).
constexpr int kFirstYear = 1969;
constexpr int kLastYear = 3002;
constexpr int64_t kFirstInstant = YearStart(kFirstYear);
constexpr int64_t kLastInstant = YearStart(kLastYear + 1) - 1;

// Offsets are assumed to be below two days in size (POSIX allows at most 24:59:59, the tz
// database has nothing near that).
constexpr int64_t kMaxOffset = 2 * kSecondsPerDay;
constexpr int64_t kWallMargin = 4 * kSecondsPerDay;

// How far the nearest standard (or daylight-saving) instant is searched for a flag of 0 or more.
constexpr int64_t kNeighbourWindow = 3 * 31556952; // three Gregorian years of 365.2425 days

// Probing step: a state (offset and indicator) that lasts an hour or more always holds a probe, so
// no change that bounds such a period is missed, whatever the zone or TZ rule string.
constexpr int64_t kProbeStep = 3600;

// The cache is made of chunks of 2^21 s (about 24 days): small enough that filling one stays far
// below 2 ms even where each localtime_r call costs a microsecond (a zone file's years beyond its
// table, whose rule string the C library parses on every call). The chunks reach seven years past
// both ends, as the neighbour search of a flag of 0 or more may go two windows away.
constexpr int kChunkBits = 21;
constexpr int64_t kChunkLength = int64_t {1} << kChunkBits;
constexpr int64_t kChunkBase = YearStart(kFirstYear - 7);
constexpr int64_t kChunkLimit = YearStart(kLastYear + 8); // first instant past the chunks
constexpr std::size_t kChunkCount
    = static_cast<std::size_t>((kChunkLimit - kChunkBase + kChunkLength - 1) >> kChunkBits);
static_assert(kFirstInstant - kChunkBase > 2 * kNeighbourWindow + kWallMargin + kMaxOffset);
static_assert(kChunkLimit - kLastInstant > 2 * kNeighbourWindow + kWallMargin + kMaxOffset);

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
// The behaviour of the zone, as localtime_r reports it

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

struct Segment {
    int64_t start; // first instant, or the first one its chunk covers
    int32_t gmtoff; // UTC offset, seconds east
    bool isdst;
};

// Instants [first, last] as segments of one state: probes every kProbeStep and at `last`, and
// bisects every change to the second.
std::vector<Segment> ProbeRange(int64_t first, int64_t last)
{
    std::vector<Segment> segments;
    ZoneState current = Probe(first);
    segments.push_back({first, current.gmtoff, current.isdst});
    int64_t known = first; // last instant known to be in state `current`
    for (int64_t t = first; t < last;) {
        t = std::min(t + kProbeStep, last);
        const ZoneState probed = Probe(t);
        while (!(probed == current)) {
            int64_t lo = known; // state `current`
            int64_t hi = t; // another state, `atHi`
            ZoneState atHi = probed;
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                const ZoneState state = Probe(mid);
                if (state == current) {
                    lo = mid;
                } else {
                    hi = mid;
                    atHi = state;
                }
            }
            current = atHi;
            segments.push_back({hi, current.gmtoff, current.isdst});
            known = hi;
        }
        known = t;
    }
    return segments;
}

// ---------------------------------------------------------------------------------------------
// The cache

// A chunk covers its own 2^21 s and kMaxOffset on either side, so that every instant that can show
// a wall-clock count of the chunk lies inside it.
struct Chunk {
    int64_t first; // instants covered: [first, last]
    int64_t last;
    std::vector<Segment> segments; // the first starts at `first`
};

std::mutex g_fillMutex;
std::vector<std::unique_ptr<const Chunk>> g_filledChunks; // guarded by g_fillMutex
// Published once, with release order, after the chunk is complete; read-only afterwards.
std::array<std::atomic<const Chunk*>, kChunkCount> g_chunks {};

const Chunk& FillChunk(std::size_t index)
{
    const std::lock_guard<std::mutex> lock(g_fillMutex);
    if (const Chunk* chunk = g_chunks[index].load(std::memory_order_relaxed))
        return *chunk;
    auto chunk = std::make_unique<Chunk>();
    const int64_t start = kChunkBase + (static_cast<int64_t>(index) << kChunkBits);
    chunk->first = start - kMaxOffset;
    chunk->last = start + kChunkLength - 1 + kMaxOffset;
    chunk->segments = ProbeRange(chunk->first, chunk->last);
    g_filledChunks.push_back(std::move(chunk));
    const Chunk* filled = g_filledChunks.back().get();
    g_chunks[index].store(filled, std::memory_order_release);
    return *filled;
}

// The chunk whose own 2^21 s hold t (clamped to the chunks), filled if need be. May throw
// std::bad_alloc while filling.
inline const Chunk& ChunkAt(int64_t t)
{
    t = std::clamp(t, kChunkBase, kChunkLimit - 1);
    const auto index = static_cast<std::size_t>((t - kChunkBase) >> kChunkBits);
    if (const Chunk* chunk = g_chunks[index].load(std::memory_order_acquire)) [[likely]]
        return *chunk;
    return FillChunk(index);
}

// Index of the segment of `chunk` that holds t (t inside the chunk).
inline std::size_t SegmentIndex(const Chunk& chunk, int64_t t)
{
    std::size_t n = chunk.segments.size();
    while (n > 1 && chunk.segments[n - 1].start > t)
        --n;
    return n - 1;
}

inline int32_t OffsetAt(int64_t t)
{
    const Chunk& chunk = ChunkAt(t);
    return chunk.segments[SegmentIndex(chunk, t)].gmtoff;
}

// The instant for a wall-clock count (local time read as if it were UTC) with the zone's rules
// deciding, its UTC offset and the rule that decided. A count that one instant shows gives that
// instant; one that several show gives the latest; one that the clock skips gives the count read
// with the offset in force just after the skip, i.e. the instant one change earlier (02:30 gives
// 01:30 when 02:00 becomes 03:00). What the C library calls daylight-saving time plays no part:
// that way winter time marked as daylight-saving time with a negative shift (Europe/Dublin) and a
// change of the standard offset near a daylight-saving change (America/Cancun 1998) follow the
// same rules.
struct Reading {
    int64_t instant;
    int32_t gmtoff;
    LocalTimeRule rule;
};

inline Reading ReadWall(int64_t wall)
{
    const Chunk& chunk = ChunkAt(wall);
    const Segment* segments = chunk.segments.data();
    const std::size_t n = chunk.segments.size();
    // The segments whose own instants show the count, latest first. A later segment shows a count
    // at a later instant, so the first found from the end is the latest; a second one makes the
    // count repeated.
    const auto shownBy = [&](std::size_t i, int64_t end) {
        const int64_t t = wall - segments[i].gmtoff;
        return t >= segments[i].start && t < end;
    };
    int64_t end = chunk.last + 1;
    for (std::size_t i = n; i-- > 0;) {
        if (shownBy(i, end)) {
            LocalTimeRule rule = LocalTimeRule::Once;
            for (std::size_t j = i; j-- > 0;) {
                if (shownBy(j, segments[j + 1].start)) {
                    rule = LocalTimeRule::Repeated;
                    break;
                }
            }
            return {wall - segments[i].gmtoff, segments[i].gmtoff, rule};
        }
        end = segments[i].start;
    }
    // Skipped: the latest change across which the clock jumps over the count.
    for (std::size_t i = n; i-- > 1;) {
        const int64_t change = segments[i].start;
        if (change + segments[i - 1].gmtoff <= wall && wall < change + segments[i].gmtoff) {
            const int64_t t = wall - segments[i].gmtoff;
            return {t, segments[SegmentIndex(chunk, t)].gmtoff, LocalTimeRule::Skipped};
        }
    }
    // Not reached while offsets stay below kMaxOffset.
    const int64_t t = wall - segments[SegmentIndex(chunk, wall)].gmtoff;
    return {t, OffsetAt(t), LocalTimeRule::Once};
}

// ---------------------------------------------------------------------------------------------
// Standard offset and daylight-saving shift, for a flag of 0 or more

// The stretch of one state around t, as far as t's chunk covers it.
struct Stretch {
    int64_t first;
    int64_t last;
    int32_t gmtoff;
    bool isdst;
};

Stretch StretchAt(int64_t t)
{
    const Chunk& chunk = ChunkAt(t);
    const std::size_t i = SegmentIndex(chunk, t);
    const Segment& segment = chunk.segments[i];
    const int64_t last = i + 1 < chunk.segments.size() ? chunk.segments[i + 1].start - 1 : chunk.last;
    return {segment.start, last, segment.gmtoff, segment.isdst};
}

// The latest instant at or before t whose indicator is `dst`, within kNeighbourWindow.
std::optional<int64_t> LatestWith(bool dst, int64_t t)
{
    for (int64_t x = t; t - x <= kNeighbourWindow && x >= kChunkBase;) {
        const Stretch stretch = StretchAt(x);
        if (stretch.isdst == dst)
            return x;
        x = stretch.first - 1;
    }
    return std::nullopt;
}

// The earliest instant at or after t whose indicator is `dst`, within kNeighbourWindow.
std::optional<int64_t> EarliestWith(bool dst, int64_t t)
{
    for (int64_t x = t; x - t <= kNeighbourWindow && x < kChunkLimit;) {
        const Stretch stretch = StretchAt(x);
        if (stretch.isdst == dst)
            return x;
        x = stretch.last + 1;
    }
    return std::nullopt;
}

// The nearer of the two, by distance in seconds; a tie goes to the earlier.
std::optional<int64_t> NearestWith(bool dst, int64_t t)
{
    const std::optional<int64_t> before = LatestWith(dst, t);
    const std::optional<int64_t> after = EarliestWith(dst, t);
    if (before && after)
        return t - *before <= *after - t ? before : after;
    return before ? before : after;
}

// Standard offset at t: its UTC offset when it is not daylight-saving time, otherwise the UTC offset
// of the nearest instant that is not (its own offset with none near).
int32_t StandardOffsetAt(int64_t t)
{
    const Stretch stretch = StretchAt(t);
    if (!stretch.isdst)
        return stretch.gmtoff;
    const std::optional<int64_t> standard = NearestWith(false, t);
    return standard ? OffsetAt(*standard) : stretch.gmtoff;
}

// Daylight-saving shift at t: at a daylight-saving instant its offset less the standard offset;
// at a standard one the shift of the nearest daylight-saving instant, zero with none near.
int32_t ShiftAt(int64_t t)
{
    const Stretch stretch = StretchAt(t);
    if (stretch.isdst)
        return stretch.gmtoff - StandardOffsetAt(t);
    const std::optional<int64_t> daylight = NearestWith(true, t);
    return daylight ? OffsetAt(*daylight) - StandardOffsetAt(*daylight) : 0;
}

// The standard offset in force for a wall-clock count. Where a change of the standard offset
// makes the count ambiguous (the offset decreases) or skipped (it increases), the offset that
// takes effect at the change is used.
int32_t StandardOffsetForWall(int64_t wall)
{
    const int32_t before = StandardOffsetAt(wall - kMaxOffset);
    const int32_t after = StandardOffsetAt(wall + kMaxOffset);
    if (before == after)
        return before;
    return StandardOffsetAt(wall - std::min(before, after));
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
    const int64_t local = t + OffsetAt(t);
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

namespace {

// The checks on the fields (E_FAIL) and the wall-clock count they give, rejected when it lies so
// far outside the span that no zone brings it in (E_INVALIDARG).
int64_t CheckedWall(int year, int month, int day, int hour, int minute, int second)
{
    // The fields, in this order: the first out of its range fails with E_FAIL. The day bound is 31
    // for every month (a later day rolls over below); the year has no upper bound here.
    if (year < CTimeValue::kMinYear)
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
    if (wall < CTimeValue::kMinSeconds - kWallMargin || wall > CTimeValue::kMaxLocalSeconds + kWallMargin)
        ThrowFailureCode(E_INVALIDARG);
    return wall;
}

// Inside the span, instant and local time both, or E_INVALIDARG.
int64_t CheckedInstant(int64_t instant, int32_t gmtoff)
{
    if (instant < CTimeValue::kMinSeconds || instant > CTimeValue::kMaxSeconds
        || instant + gmtoff > CTimeValue::kMaxLocalSeconds)
        ThrowFailureCode(E_INVALIDARG);
    return instant;
}

// A flag of 0 or more says which time the fields are: the standard reading s, less the
// daylight-saving shift in force at s for a positive flag.
int64_t FromFlaggedFields(int year, int month, int day, int hour, int minute, int second, int dstFlag)
{
    const int64_t wall = CheckedWall(year, month, day, hour, minute, second);
    EnsureZoneSettings();
    int64_t result = 0;
    int32_t resultOffset = 0;
    try {
        const int64_t standard = wall - StandardOffsetForWall(wall);
        result = dstFlag > 0 ? standard - ShiftAt(standard) : standard;
        if (result >= CTimeValue::kMinSeconds && result <= CTimeValue::kMaxSeconds)
            resultOffset = OffsetAt(result);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
    return CheckedInstant(result, resultOffset);
}

} // namespace

LocalTimeReading ReadLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    const int64_t wall = CheckedWall(year, month, day, hour, minute, second);
    EnsureZoneSettings();
    Reading reading {};
    try {
        reading = ReadWall(wall);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
    return {CTimeValue(CheckedInstant(reading.instant, reading.gmtoff)), reading.rule};
}

CTimeValue::CTimeValue(int year, int month, int day, int hour, int minute, int second, int dstFlag)
    : m_seconds(dstFlag < 0 ? ReadLocalTime(year, month, day, hour, minute, second).value.GetSeconds()
                            : FromFlaggedFields(year, month, day, hour, minute, second, dstFlag))
{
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
