// The zone cache. Knows nothing of windows: the host's local time through time/HostZone.h only.
//
// The host is asked about the zone only for the local time and the daylight-saving indicator
// tm_isdst of an instant (localtime_r on POSIX systems), and only while the cache is being filled.
// The conversions are then computed from the cache: never through mktime, whose choice for
// skipped and repeated local times differs from ours, and never through localtime_r on the hot
// path, which would cost a lock and a table search per call.
//
// The cache is made of chunks of 2^21 s (about 24 days) covering UTC years 1962 .. 3009, filled
// lazily, each at most once, under one mutex, and published through an atomic pointer. A chunk is
// a short list of segments over its own instants and two days on either side: the instant a
// segment starts, its offset (local time less instant), its daylight-saving indicator and whether
// it is a leap second (where the clock counts them). The segments come from probing
// localtime_r every hour and bisecting each change to the second, so every change that bounds a
// period of an hour or more is seen, however short the period (a TZ rule string may give
// daylight-saving time for a few days or hours: "AAA5BBB,J100/2,J102/2"). Filling a chunk takes
// about 680 calls: 30 to 60 microseconds where a call costs 40 ns, 0.2 to 0.3 ms in a zone file's
// years past its table, where each call parses the zone's rule string.
//
// A wall-clock count is read by the offsets alone, as the host's localtime_r shows them: a local
// time shown by one instant gives that instant, one shown by two gives the later, one the clock
// skips gives the instant one change earlier (ReadWall). The indicator plays no part, so winter
// time that tz data marks as daylight-saving time with a negative shift (Europe/Dublin,
// Africa/Windhoek, Africa/Casablanca in Debian's tzdata), a change of the standard offset within
// hours of a daylight-saving change (America/Cancun 1998, Europe/Simferopol 1994,
// America/Montevideo 1974) and a skipped day (Pacific/Apia 2011-12-30) follow the same three rules.
// tests/time_value_sweep.cpp checks them, and the text of every instant, around every change of
// every zone of the installed tz database against localtime_r and mktime.
//
// For a flag of 0 or more: the standard offset at an instant is its UTC offset when it is not
// daylight-saving time, otherwise the UTC offset of the nearest instant that is not, searched both
// ways up to kNeighbourWindow (three years); with none there the instant's own offset (shift zero).
// The daylight-saving shift at a daylight-saving instant is its offset less that standard offset;
// at a standard instant the shift of the nearest daylight-saving instant within kNeighbourWindow,
// and ZERO when the zone has no daylight-saving time that near. "Nearest" is by distance in
// seconds, ties going to the earlier side. Where the clock counts leap seconds, these are UTC offsets, and
// an instant's own leap seconds are taken off its standard offset: a neighbour on the other side
// of a leap second would otherwise bring its own count (glibc's mktime does, and is then a second
// off: 1982-06-27 23:30 with the flag 0 in right/Europe/Berlin).

#include "time/ZoneCache.h"

#include "time/Calendar.h"
#include "time/HostZone.h"
#include "time/ZoneSetting.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zone_cache {
namespace {

using calendar::YearStart;
using std::int16_t;
using std::int32_t;
using std::int64_t;

// The instants the conversions look at. The time value asks about wall-clock counts at most
// kWallMargin outside the span, and an instant that shows a wall-clock count lies less than
// kMaxOffset from it, so every instant looked up for a negative flag or for formatting lies within
// UTC years 1969 .. 3001 (3002 is kept as a margin).
constexpr int kFirstYear = 1969;
constexpr int kLastYear = 3002;
constexpr int64_t kFirstInstant = YearStart(kFirstYear);
constexpr int64_t kLastInstant = YearStart(kLastYear + 1) - 1;

static_assert(kFirstInstant < kFirstWall - kMaxOffset && kLastWall + kMaxOffset < kLastInstant);

// How far the nearest standard (or daylight-saving) instant is searched for a flag of 0 or more.
constexpr int64_t kNeighbourWindow = 3 * 31556952; // three Gregorian years of 365.2425 days

// Probing step: a state (offset and indicator) that lasts an hour or more always holds a probe, so
// no change that bounds such a period is missed, whatever the zone or TZ rule string.
constexpr int64_t kProbeStep = 3600;

// The cache is made of chunks of 2^21 s (about 24 days): small enough that filling one stays far
// below 2 ms even where each localtime_r call costs a microsecond (a zone file's years beyond its
// table, whose rule string the C library parses on every call). The chunks reach seven years past
// both ends, as the neighbour search of a flag of 0 or more may go two windows away.
constexpr int kChunkBits = CZoneCache::kChunkBits;
constexpr int64_t kChunkLength = int64_t {1} << kChunkBits;
constexpr int64_t kChunkBase = CZoneCache::kChunkBase;
constexpr int64_t kChunkLimit = CZoneCache::kChunkLimit;
static_assert(kChunkBase == YearStart(kFirstYear - 7) && kChunkLimit == YearStart(kLastYear + 8));
static_assert(kFirstInstant - kChunkBase > 2 * kNeighbourWindow + kWallMargin + kMaxOffset);
static_assert(kChunkLimit - kLastInstant > 2 * kNeighbourWindow + kWallMargin + kMaxOffset);

// ---------------------------------------------------------------------------------------------
// The behaviour of the zone, as localtime_r reports it

struct ZoneState {
    int32_t gmtoff = 0; // the local time's wall-clock count less the instant
    int16_t leaps = 0; // leap seconds counted so far: tm_gmtoff less gmtoff
    bool isdst = false;
    bool leap = false; // the clock shows second 60
    friend bool operator==(const ZoneState&, const ZoneState&) = default;
};

// The offset is taken from the local time, not from tm_gmtoff alone: in a zone whose clock counts
// leap seconds (right/Europe/Berlin) the instants are not POSIX counts, and the time of day lags
// the leap seconds so far (27 since 2017) behind t + tm_gmtoff's. The lag is found from the time
// of day alone (it is below half a day), which keeps a probe's own work small beside the call. A
// leap second itself shows hh:mm:60, which counts here as the next minute's first second: the
// count its successor shows too.
ZoneState ProbeClock(const CClockSource& source, int64_t t)
{
    const std::optional<host_zone::LocalTime> local = source.LocalTimeAt(t);
    if (!local)
        return {};
    const std::tm& tm = local->fields;
    constexpr int64_t kDay = calendar::kSecondsPerDay;
    const int64_t timeOfDay = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
    int64_t leaps = ((t + local->utcOffset) % kDay - timeOfDay) % kDay;
    if (leaps > kDay / 2)
        leaps -= kDay;
    else if (leaps <= -kDay / 2)
        leaps += kDay;
    return {static_cast<int32_t>(local->utcOffset - leaps), static_cast<int16_t>(leaps), tm.tm_isdst > 0,
        tm.tm_sec == 60};
}

} // namespace

// Instants [first, last] as segments of one state: probes every kProbeStep and at `last`, and
// bisects every change to the second.
std::vector<CZoneCache::Segment> CZoneCache::ProbeRange(int64_t first, int64_t last) const
{
    const auto probe = [this](int64_t t) { return ProbeClock(*m_source, t); };
    std::vector<Segment> segments;
    ZoneState current = probe(first);
    segments.push_back({first, current.gmtoff, current.leaps, current.isdst, current.leap});
    int64_t known = first; // last instant known to be in state `current`
    for (int64_t t = first; t < last;) {
        t = std::min(t + kProbeStep, last);
        const ZoneState probed = probe(t);
        while (!(probed == current)) {
            int64_t lo = known; // state `current`
            int64_t hi = t; // another state, `atHi`
            ZoneState atHi = probed;
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                const ZoneState state = probe(mid);
                if (state == current) {
                    lo = mid;
                } else {
                    hi = mid;
                    atHi = state;
                }
            }
            current = atHi;
            segments.push_back({hi, current.gmtoff, current.leaps, current.isdst, current.leap});
            known = hi;
        }
        known = t;
    }
    return segments;
}

// ---------------------------------------------------------------------------------------------
// The cache

const CZoneCache::Chunk& CZoneCache::FillChunk(std::size_t index) const
{
    const std::lock_guard<std::mutex> lock(*m_fillMutex);
    if (const Chunk* chunk = m_chunks[index].load(std::memory_order_relaxed))
        return *chunk;
    m_source->Prepare();
    auto chunk = std::make_unique<Chunk>();
    const int64_t start = kChunkBase + (static_cast<int64_t>(index) << kChunkBits);
    chunk->first = start - kMaxOffset;
    chunk->last = start + kChunkLength - 1 + kMaxOffset;
    chunk->segments = ProbeRange(chunk->first, chunk->last);
    m_filledChunks.push_back(std::move(chunk));
    const Chunk* filled = m_filledChunks.back().get();
    m_chunks[index].store(filled, std::memory_order_release);
    return *filled;
}

// The chunk whose own 2^21 s hold t (clamped to the chunks), filled if need be. May throw
// std::bad_alloc while filling.
inline const CZoneCache::Chunk& CZoneCache::ChunkAt(int64_t t) const
{
    t = std::clamp(t, kChunkBase, kChunkLimit - 1);
    const auto index = static_cast<std::size_t>((t - kChunkBase) >> kChunkBits);
    if (const Chunk* chunk = m_chunks[index].load(std::memory_order_acquire)) [[likely]]
        return *chunk;
    return FillChunk(index);
}

namespace {

// Index of the segment of `chunk` that holds t (t inside the chunk).
template <typename Chunk> inline std::size_t SegmentIndex(const Chunk& chunk, int64_t t)
{
    std::size_t n = chunk.segments.size();
    while (n > 1 && chunk.segments[n - 1].start > t)
        --n;
    return n - 1;
}

} // namespace

int32_t CZoneCache::OffsetAt(int64_t t) const
{
    const Chunk& chunk = ChunkAt(t);
    return chunk.segments[SegmentIndex(chunk, t)].gmtoff;
}

LocalTime CZoneCache::LocalTimeAt(int64_t t) const
{
    const Chunk& chunk = ChunkAt(t);
    const Segment& segment = chunk.segments[SegmentIndex(chunk, t)];
    return {t + segment.gmtoff, segment.leap, segment.leaps};
}

// The leap seconds counted by an instant only grow with it, so t = utc + leaps(t) is reached from
// t = utc by rising steps, one for each leap second counted in between; a count that fell (a
// negative leap second, which no clock has had) would end the search where it is. A leap second
// shows the count of the second after it, which is the one kept.
int64_t CZoneCache::InstantOfUtc(int64_t utc) const
{
    for (int64_t t = utc;;) {
        const Chunk& chunk = ChunkAt(t);
        const Segment& segment = chunk.segments[SegmentIndex(chunk, t)];
        const int64_t next = utc + segment.leaps;
        if (next <= t)
            return next == t && segment.leap ? t + 1 : t;
        t = next;
    }
}

// A count the clock skips is read with the offset in force just after the skip, i.e. as the
// instant one change earlier (02:30 gives 01:30 when 02:00 becomes 03:00). What the C library
// calls daylight-saving time plays no part: that way winter time marked as daylight-saving time
// with a negative shift (Europe/Dublin) and a change of the standard offset near a
// daylight-saving change (America/Cancun 1998) follow the same rules.
WallReading CZoneCache::ReadWall(int64_t wall) const
{
    const Chunk& chunk = ChunkAt(wall);
    const Segment* segments = chunk.segments.data();
    const std::size_t n = chunk.segments.size();
    // The segments whose own instants show the count, latest first. A later segment shows a count
    // at a later instant, so the first found from the end is the latest; a second one makes the
    // count repeated.
    const auto shownBy = [&](std::size_t i, int64_t end) {
        const int64_t t = wall - segments[i].gmtoff;
        return t >= segments[i].start && t < end && !segments[i].leap;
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
struct CZoneCache::Stretch {
    int64_t first;
    int64_t last;
    int32_t gmtoff;
    int16_t leaps;
    bool isdst;
    // The UTC offset itself: standard offsets and shifts are compared in it, so that the leap
    // seconds counted between an instant and its neighbour do not creep into them.
    [[nodiscard]] int32_t UtcOffset() const { return gmtoff + leaps; }
};

CZoneCache::Stretch CZoneCache::StretchAt(int64_t t) const
{
    const Chunk& chunk = ChunkAt(t);
    const std::size_t i = SegmentIndex(chunk, t);
    const Segment& segment = chunk.segments[i];
    const int64_t last = i + 1 < chunk.segments.size() ? chunk.segments[i + 1].start - 1 : chunk.last;
    return {segment.start, last, segment.gmtoff, segment.leaps, segment.isdst};
}

// The latest instant at or before t whose indicator is `dst`, within kNeighbourWindow.
std::optional<int64_t> CZoneCache::LatestWith(bool dst, int64_t t) const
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
std::optional<int64_t> CZoneCache::EarliestWith(bool dst, int64_t t) const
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
std::optional<int64_t> CZoneCache::NearestWith(bool dst, int64_t t) const
{
    const std::optional<int64_t> before = LatestWith(dst, t);
    const std::optional<int64_t> after = EarliestWith(dst, t);
    if (before && after)
        return t - *before <= *after - t ? before : after;
    return before ? before : after;
}

// The UTC standard offset at t (in `stretch`): its UTC offset when it is not daylight-saving time,
// otherwise the UTC offset of the nearest instant that is not (its own offset with none near).
int32_t CZoneCache::UtcStandardOffset(const Stretch& stretch, int64_t t) const
{
    if (!stretch.isdst)
        return stretch.UtcOffset();
    const std::optional<int64_t> standard = NearestWith(false, t);
    return standard ? StretchAt(*standard).UtcOffset() : stretch.UtcOffset();
}

// Standard offset at t, as an offset of the wall-clock count: less t's own leap seconds.
int32_t CZoneCache::StandardOffsetAt(int64_t t) const
{
    const Stretch stretch = StretchAt(t);
    return UtcStandardOffset(stretch, t) - stretch.leaps;
}

// Daylight-saving shift at t: at a daylight-saving instant its offset less the standard offset;
// at a standard one the shift of the nearest daylight-saving instant, zero with none near.
int32_t CZoneCache::ShiftAt(int64_t t) const
{
    const Stretch stretch = StretchAt(t);
    if (stretch.isdst)
        return stretch.UtcOffset() - UtcStandardOffset(stretch, t);
    const std::optional<int64_t> daylight = NearestWith(true, t);
    if (!daylight)
        return 0;
    const Stretch daylightStretch = StretchAt(*daylight);
    return daylightStretch.UtcOffset() - UtcStandardOffset(daylightStretch, *daylight);
}

// The standard offset in force for a wall-clock count. Where a change of the standard offset
// makes the count ambiguous (the offset decreases) or skipped (it increases), the offset that
// takes effect at the change is used.
int32_t CZoneCache::StandardOffsetForWall(int64_t wall) const
{
    const int32_t before = StandardOffsetAt(wall - kMaxOffset);
    const int32_t after = StandardOffsetAt(wall + kMaxOffset);
    if (before == after)
        return before;
    return StandardOffsetAt(wall - std::min(before, after));
}

// ---------------------------------------------------------------------------------------------
// The process's zone

namespace {

class CHostClock final : public CClockSource {
public:
    constexpr CHostClock() noexcept = default;
    void Prepare() const override { zone_setting::Settle(); }
    [[nodiscard]] std::optional<host_zone::LocalTime> LocalTimeAt(int64_t instant) const override
    {
        return host_zone::LocalTimeAt(instant);
    }
};

constinit const CHostClock g_hostClock;
std::mutex g_sessionFill;
constinit CZoneCache g_session(g_hostClock, g_sessionFill);

} // namespace

const CZoneCache& Session() noexcept
{
    return g_session;
}

bool SettingsLoaded() noexcept
{
    return zone_setting::Settled();
}

} // namespace zone_cache
