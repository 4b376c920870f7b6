#pragma once
// A zone file of the tz database (the TZif format of RFC 8536, versions 1 to 4) read into memory,
// and the local time it gives an instant, exactly as the GNU C library's localtime_r gives it with
// TZ naming that file. Lets a zone other than the process's convert without touching TZ. Plain C++:
// the caller reads the file; nothing here opens one, and nothing knows of windows.
//
// What the C library does, and so what this does:
//  - before the first transition (or with none at all), the first type that is not daylight-saving
//    time, or type 0 when all are;
//  - from the last transition on, the footer's POSIX rule string when the file has one, its
//    changes computed for the instant's UTC year (so a rule's change near the new year falls in
//    the UTC year, not the local one); without a footer the last transition's type for ever;
//  - in a zone whose clock counts leap seconds (right/...), the instants are that clock's counts:
//    the fields lag behind the offset by the leap seconds counted so far, and at a leap second the
//    clock shows second 60.

#include "time/HostZone.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A POSIX TZ rule string ("EST5EDT,M3.2.0,M11.1.0", "<+0545>-5:45", "IST-1GMT0,M10.5.0,M3.5.0/1"),
// with RFC 8536's extensions: hours of a change time from -167 to 167.
class CZoneRule {
public:
    // Nothing for a text that is not such a rule, or that has daylight-saving time without the
    // dates of its changes (the C library would fall back on a default rule file for those).
    [[nodiscard]] static std::optional<CZoneRule> Parse(std::string_view text);

    // Offset east of UTC and whether it is daylight-saving time, at a POSIX instant.
    struct Reading {
        std::int32_t offset;
        bool isdst;
        const char* abbreviation; // lives as long as the rule
    };
    [[nodiscard]] Reading At(std::int64_t instant) const;

private:
    // A change date: Jn (1..365, February 29 never counted), n (0..365, counted), Mm.w.d.
    struct Change {
        enum class Kind { JulianSkippingLeapDay, JulianZeroBased, MonthWeekDay } kind;
        int day; // Jn, n; or d (0 Sunday .. 6) of Mm.w.d
        int week; // 1..5, 5 meaning the last
        int month; // 1..12
        std::int32_t time; // seconds after local midnight, may be negative or past a day
    };
    [[nodiscard]] static std::int64_t ChangeInYear(
        const Change& change, std::int64_t year, std::int32_t offset);

    std::string m_standardName;
    std::string m_daylightName;
    std::int32_t m_standardOffset = 0; // seconds east
    std::int32_t m_daylightOffset = 0;
    bool m_hasDaylight = false;
    Change m_start {}; // daylight-saving time starts, in standard local time
    Change m_end {}; // and ends, in daylight-saving local time
};

class CZoneFile {
public:
    // Files larger than this are refused unread: the largest of the tz database is under 4 KiB
    // (right/ zones a little more).
    static constexpr std::size_t kMaxSize = 1 << 20;

    // Nothing for bytes that are not a well-formed zone file.
    [[nodiscard]] static std::optional<CZoneFile> Parse(std::string_view bytes);

    // The local time at an instant of this zone's clock, as localtime_r would give it: fields,
    // tm_isdst, tm_gmtoff and tm_zone (which points into this object). Empty only where the C
    // library fails too (a year beyond int).
    [[nodiscard]] std::optional<host_zone::LocalTime> LocalTimeAt(std::int64_t instant) const;

private:
    struct Type {
        std::int32_t offset;
        bool isdst;
        std::uint32_t abbreviation; // index into m_abbreviations
    };
    struct Leap {
        std::int64_t at;
        std::int32_t correction;
    };

    // The type in force at an instant before the footer takes over.
    [[nodiscard]] const Type& TypeAt(std::int64_t instant) const;

    std::vector<std::int64_t> m_transitions;
    std::vector<std::uint8_t> m_transitionTypes;
    std::vector<Type> m_types;
    std::string m_abbreviations; // NUL-separated
    std::vector<Leap> m_leaps;
    std::optional<CZoneRule> m_footer;
};
