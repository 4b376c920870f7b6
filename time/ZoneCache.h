#pragma once
// A zone as the host's localtime_r shows it, cached for the time value: the UTC offset of every
// instant of the span, the instant a local time reads as, and the standard offset and
// daylight-saving shift that a flag of 0 or more needs. Knows nothing of windows: the process's
// zone through time/HostZone.h, a zone named through the source its owner gives (time/Zone.h).
//
// The zone settings load at the first question (time/ZoneSetting.h, unless the program settled
// them earlier) and stay for the process. A question may fill a part of the cache
// and then throws std::bad_alloc when memory runs out; nothing else fails.

#include "time/Calendar.h"
#include "time/HostZone.h"
#include "time/Span.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zone_cache {

// Offsets are assumed to be below two days in size (POSIX allows at most 24:59:59, the tz
// database has nothing near that).
inline constexpr std::int64_t kMaxOffset = 2 * 86400;

// The wall-clock counts (local time read as if it were UTC) the cache reads: the span's, and a
// margin on either side that no offset bridges. The time value rejects other counts unasked.
inline constexpr std::int64_t kWallMargin = 4 * 86400;
inline constexpr std::int64_t kFirstWall = span::kMinSeconds - kWallMargin;
inline constexpr std::int64_t kLastWall = span::kMaxLocalSeconds + kWallMargin;

// True once the zone settings have been loaded.
[[nodiscard]] bool SettingsLoaded() noexcept;

// The local time of an instant of the span: its wall-clock count, whether the clock shows a
// leap second then (hh:mm:60, whose count is that of the next minute's first second), and the leap
// seconds counted so far where the clock counts them (zero elsewhere). The instant less those is
// its UTC time as a POSIX count, the one right/UTC's clock shows (1483228827 in right/Europe/Berlin
// is 2017-01-01 00:00:00 UTC, 1483228800); the wall-clock count less that is the zone's UTC offset.
struct LocalTime {
    std::int64_t wall;
    bool leapSecond;
    std::int32_t leapSeconds;
};

// A wall-clock count (kFirstWall .. kLastWall) read with the zone's rules deciding: the instant
// that shows it, the latest of those that do, or for a count the clock skips the instant one
// change earlier; that instant's UTC offset; and which of the three rules decided.
struct WallReading {
    std::int64_t instant;
    std::int32_t offset;
    LocalTimeRule rule;
};

// What a cache asks about its zone: the local time at an instant, as localtime_r gives it. The
// host's C library for the process's zone; a zone file read by time/ZoneFile.h for a zone named.
class CClockSource {
public:
    // Called before each part of the cache is filled, under the cache's lock.
    virtual void Prepare() const { }
    [[nodiscard]] virtual std::optional<host_zone::LocalTime> LocalTimeAt(std::int64_t instant) const = 0;

protected:
    ~CClockSource() = default;
};

// The cache of one zone. Its questions may be asked from any thread.
class CZoneCache {
public:
    // The source, and the lock taken while a part of the cache is filled, must outlive the cache.
    // The lock is the owner's so that the process's cache needs no code to start (a mutex of MinGW's
    // threads does).
    constexpr CZoneCache(const CClockSource& source, std::mutex& fillLock) noexcept
        : m_source(&source)
        , m_fillMutex(&fillLock)
    {
    }
    CZoneCache(const CZoneCache&) = delete;
    CZoneCache& operator=(const CZoneCache&) = delete;

    // The UTC offset of an instant of the span: its wall-clock count less the instant. Where the
    // clock counts leap seconds (the zones under right/), that is the offset less the leap seconds
    // counted so far.
    [[nodiscard]] std::int32_t OffsetAt(std::int64_t instant) const;
    [[nodiscard]] LocalTime LocalTimeAt(std::int64_t instant) const;
    // The instant whose UTC time is the POSIX count `utc` (kFirstWall .. kLastWall): that count
    // plus the leap seconds counted by then, where the clock counts them. Never a leap second
    // itself, which shows the count of the second after it.
    [[nodiscard]] std::int64_t InstantOfUtc(std::int64_t utc) const;
    [[nodiscard]] WallReading ReadWall(std::int64_t wall) const;
    // For a flag of 0 or more. The standard offset in force for a wall-clock count, and the
    // daylight-saving shift at an instant (zero when the zone has no daylight-saving time within
    // three years of it).
    [[nodiscard]] std::int32_t StandardOffsetForWall(std::int64_t wall) const;
    [[nodiscard]] std::int32_t ShiftAt(std::int64_t instant) const;
    // What the cache asks: for what the cache does not keep (a zone's abbreviation).
    [[nodiscard]] const CClockSource& Source() const noexcept { return *m_source; }

    // The chunks: 2^21 s each (about 24 days), over UTC years 1962 .. 3009 (ZoneCache.cpp says why).
    static constexpr int kChunkBits = 21;
    static constexpr std::int64_t kChunkBase = calendar::YearStart(1969 - 7);
    static constexpr std::int64_t kChunkLimit = calendar::YearStart(3002 + 8); // first instant past them
    static constexpr std::size_t kChunkCount = static_cast<std::size_t>(
        (kChunkLimit - kChunkBase + (std::int64_t {1} << kChunkBits) - 1) >> kChunkBits);

private:
    struct Segment {
        std::int64_t start; // first instant, or the first one its chunk covers
        std::int32_t gmtoff; // wall-clock count less the instant, seconds east
        std::int16_t leaps; // leap seconds counted so far, where the clock counts them
        bool isdst;
        bool leap; // a leap second: shows no wall-clock count of its own
    };
    // A chunk covers its own 2^21 s and kMaxOffset on either side, so that every instant that can
    // show a wall-clock count of the chunk lies inside it.
    struct Chunk {
        std::int64_t first; // instants covered: [first, last]
        std::int64_t last;
        std::vector<Segment> segments; // the first starts at `first`
    };
    struct Stretch;

    [[nodiscard]] const Chunk& ChunkAt(std::int64_t t) const;
    [[nodiscard]] const Chunk& FillChunk(std::size_t index) const;
    [[nodiscard]] std::vector<Segment> ProbeRange(std::int64_t first, std::int64_t last) const;
    [[nodiscard]] Stretch StretchAt(std::int64_t t) const;
    [[nodiscard]] std::optional<std::int64_t> LatestWith(bool dst, std::int64_t t) const;
    [[nodiscard]] std::optional<std::int64_t> EarliestWith(bool dst, std::int64_t t) const;
    [[nodiscard]] std::optional<std::int64_t> NearestWith(bool dst, std::int64_t t) const;
    [[nodiscard]] std::int32_t UtcStandardOffset(const Stretch& stretch, std::int64_t t) const;
    [[nodiscard]] std::int32_t StandardOffsetAt(std::int64_t t) const;

    const CClockSource* m_source;
    std::mutex* m_fillMutex;
    mutable std::vector<std::unique_ptr<const Chunk>> m_filledChunks; // guarded by m_fillMutex
    // Published once, with release order, after the chunk is complete; read-only afterwards.
    mutable std::array<std::atomic<const Chunk*>, kChunkCount> m_chunks {};
};

// The process's zone (time/ZoneSetting.h), through the host's localtime_r; its settings load at
// its first question.
[[nodiscard]] const CZoneCache& Session() noexcept;

// The session's cache, asked directly.
[[nodiscard]] inline std::int32_t OffsetAt(std::int64_t instant)
{
    return Session().OffsetAt(instant);
}
[[nodiscard]] inline LocalTime LocalTimeAt(std::int64_t instant)
{
    return Session().LocalTimeAt(instant);
}
[[nodiscard]] inline WallReading ReadWall(std::int64_t wall)
{
    return Session().ReadWall(wall);
}

} // namespace zone_cache
