#pragma once
// The time value: a count of seconds since 1970-01-01 00:00:00 UTC, built from
// local calendar fields or from a seconds count, rendered as local text.
//
// This header and its implementation know nothing of windows, dialogs or the toolkit: they use the
// standard library, the C library's calendar-time functions for the host's zone data, and the
// plain-C++ exception family of base/Exception.h.

#include "base/Exception.h" // COleException, CMemoryException, ThrowFailureCode, E_FAIL, ...
#include "time/Span.h"

#include <cstdint>
#include <string>

class CZone;

// The system's text form of a time value: always 19 characters for a value inside the span.
inline constexpr char16_t TIME_TEXT_FORMAT[] = u"%Y-%m-%d %H:%M:%S";

class CTimeValue {
public:
    // The representable span (time/Span.h).
    static constexpr std::int64_t kMinSeconds = span::kMinSeconds;
    static constexpr std::int64_t kMaxSeconds = span::kMaxSeconds;
    static constexpr std::int64_t kMaxLocalSeconds = span::kMaxLocalSeconds;
    // Field bounds of the construction from calendar fields (checked first).
    static constexpr int kMinYear = 1900;
    // The format buffer: 128 UTF-16 units, so an expansion may hold at most 127.
    static constexpr int kFormatBufferSize = 128;

    // Local calendar fields to an instant. dstFlag: > 0 the fields are
    // daylight-saving time, 0 standard time, < 0 the zone's rules decide.
    // Throws COleException(E_FAIL) for a field out of its range (checked in the order year, month,
    // day, hour, minute, second), COleException(E_INVALIDARG) for a result outside the span, and
    // CMemoryException if the zone cache cannot be allocated.
    CTimeValue(int year, int month, int day, int hour, int minute, int second, int dstFlag);

    // Stores the count unchanged; never fails.
    explicit CTimeValue(std::int64_t seconds) noexcept
        : m_seconds(seconds)
    {
    }

    [[nodiscard]] std::int64_t GetSeconds() const noexcept { return m_seconds; }

    // The local time of the value expanded by a strftime-style format into at most 127 UTF-16
    // units. A null format, a value outside the span, and an empty or over-long expansion give the
    // empty string. %Y %m %d %H %M %S %% are expanded here; every other conversion
    // is handed to the C library's wcsftime. Throws CMemoryException when memory runs out.
    [[nodiscard]] std::u16string FormatTime(const char16_t* format) const;
    // The same in a zone of the caller's choosing (time/Zone.h) in place of the process's.
    [[nodiscard]] std::u16string FormatTime(const char16_t* format, const CZone& zone) const;

    // The UTC offset of the value's local time, seconds east, as the host's localtime_r gives it
    // (tm_gmtoff): where the clock counts leap seconds it is the zone's own (+3600 in
    // right/Europe/Berlin's winter), not the local time less the count. Zero outside the span.
    // Throws CMemoryException when memory runs out.
    [[nodiscard]] std::int32_t GetUtcOffset() const;
    [[nodiscard]] std::int32_t GetUtcOffset(const CZone& zone) const;

    // The value's time in UTC, in the text form TIME_TEXT_FORMAT gives. Where the clock counts leap
    // seconds it is read with them, as in right/UTC (1483228826 shows 2016-12-31 23:59:60 there).
    // Empty outside the span. Throws CMemoryException when memory runs out.
    [[nodiscard]] std::u16string FormatUtcTime() const;
    [[nodiscard]] std::u16string FormatUtcTime(const CZone& zone) const;

    // The value whose UTC time is the count `utc`, taken as POSIX counts (every day 86400 seconds):
    // that count, or where the clock counts leap seconds that count plus those counted by then
    // (2024-01-01 00:00:00 UTC, 1704067200, is 1704067227 in right/Europe/Berlin). Throws
    // COleException(E_INVALIDARG) for an instant or a local time outside the span, and
    // CMemoryException when memory runs out.
    [[nodiscard]] static CTimeValue FromUtcSeconds(std::int64_t utc);
    // GetUtcOffset, FormatUtcTime and FromUtcSeconds with a zone: that zone's clock decides.
    [[nodiscard]] static CTimeValue FromUtcSeconds(std::int64_t utc, const CZone& zone);
    // FromUtcSeconds's inverse: the value's UTC time counted as POSIX counts it, in that zone's
    // clock (a leap second gives the count of the second before it). Throws
    // COleException(E_INVALIDARG) outside the span, and CMemoryException when memory runs out.
    [[nodiscard]] std::int64_t GetUtcSeconds(const CZone& zone) const;

    // True once the process's zone settings have been loaded (at the first construction from
    // calendar fields or the first formatting). For tests.
    [[nodiscard]] static bool ZoneSettingsLoaded() noexcept;

    friend bool operator==(const CTimeValue&, const CTimeValue&) = default;

private:
    std::int64_t m_seconds;
};

struct LocalTimeReading {
    CTimeValue value;
    LocalTimeRule rule;
};
// Local calendar fields read with the zone's rules deciding: the same instant as
// CTimeValue(year, month, day, hour, minute, second, -1), and the rule that decided. Throws as
// that constructor does.
[[nodiscard]] LocalTimeReading ReadLocalTime(int year, int month, int day, int hour, int minute, int second);
// The same in a zone of the caller's choosing, by the same three rules.
[[nodiscard]] LocalTimeReading ReadLocalTime(
    const CZone& zone, int year, int month, int day, int hour, int minute, int second);
