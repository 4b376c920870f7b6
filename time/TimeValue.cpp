// The time value. Knows nothing of windows: standard library, the C library's wcsftime for the
// conversions of a format that are not ours, the zone cache (time/ZoneCache.h) for the host's
// zone or a zone named (time/Zone.h), and base/Exception.h.
//
// The conversions (calendar fields to an instant; instant to local text) are computed here from
// the zone cache's offsets, never through mktime, whose choice for skipped and repeated local
// times differs from ours.
//
// A negative flag (the dialog's) lets the offsets decide alone, as the host's localtime_r shows
// them: a local time shown by one instant gives that instant, one shown by two gives the later,
// one the clock skips gives the instant one change earlier.
//
// A flag of 0 or more says which time the fields are: the standard reading s (the wall-clock count
// less the standard offset in force), less the daylight-saving shift at s for a positive flag. The
// shift is zero when the zone has no daylight-saving time within three years: a positive flag then
// means nothing, as with the Windows C runtime for zones without daylight-saving time. glibc's
// mktime differs there: with no daylight-saving time near it takes off one hour all the same
// (2011-07-01 12:00 with a positive flag gives 11:00 there in CST-8 and in Asia/Shanghai, 12:00
// here).

#include "time/TimeValue.h"

#include "time/Calendar.h"
#include "time/HostZone.h"
#include "time/Zone.h"
#include "time/ZoneCache.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <cwchar>
#include <iterator>
#include <new>
#include <optional>
#include <string>

namespace {

using calendar::CivilDate;
using calendar::DaysFromCivil;
using calendar::kSecondsPerDay;
using std::int32_t;
using std::int64_t;

static_assert(
    CTimeValue::kMaxSeconds == DaysFromCivil(3001, 1, 1) * kSecondsPerDay + 7 * 3600 + 59 * 60 + 59);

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
    // A code point from the C library's wide output (UTF-32 on Linux; on Windows UTF-16 units,
    // which pass unchanged) as UTF-16.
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
        // A 16-bit wchar_t (Windows) takes the pair as it is.
        if (sizeof(wchar_t) >= 4 && c >= 0xD800 && c <= 0xDBFF && p + 1 < conversionEnd && p[1] >= 0xDC00
            && p[1] <= 0xDFFF) {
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

// The calendar fields a clock shows for a wall-clock count.
struct ClockFields {
    CivilDate date;
    int secondOfDay;
    int leap; // 1 for a leap second: the fields of the second before it, with second 60
};

ClockFields FieldsOf(int64_t wall, bool leapSecond)
{
    // A leap second shows the fields of the second before it, with second 60 (23:59:60 UTC).
    const int leap = leapSecond ? 1 : 0;
    const int64_t local = wall - leap;
    // The count, an instant's local or UTC time, is at least 1969-12-29 here (instants from 0,
    // offsets and leap seconds below two days): count in unsigned arithmetic from 0000-03-01,
    // which needs no floor corrections (H. Hinnant's civil_from_days).
    static_assert(-zone_cache::kMaxOffset + 719468 * kSecondsPerDay > 0);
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
    return {date, secondOfDay, leap};
}

// The format expanded with the fields of instant t's local time; its other conversions with the
// zone's broken-down local time of t (the host's localtime_r for the process's zone).
std::u16string Expand(
    const zone_cache::CZoneCache& zone, const ClockFields& clock, const char16_t* format, int64_t t)
{
    const auto& [date, secondOfDay, leap] = clock;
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
            ok = out.PutTwoDigits(secondOfDay % 60 + leap);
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
                const std::optional<host_zone::LocalTime> host = zone.Source().LocalTimeAt(t);
                if (!host)
                    return {};
                tm = host->fields;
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

std::u16string Format(const zone_cache::CZoneCache& zone, int64_t t, const char16_t* format)
{
    const zone_cache::LocalTime localTime = zone.LocalTimeAt(t);
    if (localTime.wall > CTimeValue::kMaxLocalSeconds)
        return {};
    return Expand(zone, FieldsOf(localTime.wall, localTime.leapSecond), format, t);
}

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
    if (wall < zone_cache::kFirstWall || wall > zone_cache::kLastWall)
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
int64_t FromFlaggedFields(const zone_cache::CZoneCache& zone, int year, int month, int day, int hour,
    int minute, int second, int dstFlag)
{
    const int64_t wall = CheckedWall(year, month, day, hour, minute, second);
    int64_t result = 0;
    int32_t resultOffset = 0;
    try {
        const int64_t standard = wall - zone.StandardOffsetForWall(wall);
        result = dstFlag > 0 ? standard - zone.ShiftAt(standard) : standard;
        if (result >= CTimeValue::kMinSeconds && result <= CTimeValue::kMaxSeconds)
            resultOffset = zone.OffsetAt(result);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
    return CheckedInstant(result, resultOffset);
}

LocalTimeReading ReadWithRules(
    const zone_cache::CZoneCache& zone, int year, int month, int day, int hour, int minute, int second)
{
    const int64_t wall = CheckedWall(year, month, day, hour, minute, second);
    zone_cache::WallReading reading {};
    try {
        reading = zone.ReadWall(wall);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
    return {CTimeValue(CheckedInstant(reading.instant, reading.offset)), reading.rule};
}

std::u16string FormatIn(const zone_cache::CZoneCache& zone, int64_t t, const char16_t* format)
{
    if (format == nullptr)
        return {};
    if (t < CTimeValue::kMinSeconds || t > CTimeValue::kMaxSeconds)
        return {};
    try {
        return Format(zone, t, format);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
}

} // namespace

LocalTimeReading ReadLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    return ReadWithRules(zone_cache::Session(), year, month, day, hour, minute, second);
}

LocalTimeReading ReadLocalTime(
    const CZone& zone, int year, int month, int day, int hour, int minute, int second)
{
    return ReadWithRules(zone.Cache(), year, month, day, hour, minute, second);
}

CTimeValue::CTimeValue(int year, int month, int day, int hour, int minute, int second, int dstFlag)
    : m_seconds(dstFlag < 0
            ? ReadLocalTime(year, month, day, hour, minute, second).value.GetSeconds()
            : FromFlaggedFields(zone_cache::Session(), year, month, day, hour, minute, second, dstFlag))
{
}

std::u16string CTimeValue::FormatTime(const char16_t* format) const
{
    return FormatIn(zone_cache::Session(), m_seconds, format);
}

std::u16string CTimeValue::FormatTime(const char16_t* format, const CZone& zone) const
{
    return FormatIn(zone.Cache(), m_seconds, format);
}

std::int32_t CTimeValue::GetUtcOffset() const
{
    return GetUtcOffset(CZone::Session());
}

std::int32_t CTimeValue::GetUtcOffset(const CZone& zone) const
{
    if (m_seconds < kMinSeconds || m_seconds > kMaxSeconds)
        return 0;
    try {
        const zone_cache::LocalTime local = zone.Cache().LocalTimeAt(m_seconds);
        return static_cast<int32_t>(local.wall - m_seconds + local.leapSeconds);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
}

std::u16string CTimeValue::FormatUtcTime() const
{
    return FormatUtcTime(CZone::Session());
}

std::u16string CTimeValue::FormatUtcTime(const CZone& zone) const
{
    if (m_seconds < kMinSeconds || m_seconds > kMaxSeconds)
        return {};
    try {
        const zone_cache::LocalTime local = zone.Cache().LocalTimeAt(m_seconds);
        const ClockFields utc = FieldsOf(m_seconds - local.leapSeconds, local.leapSecond);
        // TIME_TEXT_FORMAT's fields, as Expand writes them; written here, so that Expand stays the
        // local text's alone and inline in it.
        Output out;
        if (!(out.PutYear(utc.date.year) && out.Put(u'-') && out.PutTwoDigits(utc.date.month) && out.Put(u'-')
                && out.PutTwoDigits(utc.date.day) && out.Put(u' ') && out.PutTwoDigits(utc.secondOfDay / 3600)
                && out.Put(u':') && out.PutTwoDigits(utc.secondOfDay / 60 % 60) && out.Put(u':')
                && out.PutTwoDigits(utc.secondOfDay % 60 + utc.leap)))
            return {};
        return out.Text();
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
}

CTimeValue CTimeValue::FromUtcSeconds(std::int64_t utc)
{
    return FromUtcSeconds(utc, CZone::Session());
}

CTimeValue CTimeValue::FromUtcSeconds(std::int64_t utc, const CZone& zone)
{
    // Leap seconds stay far below a day: a count outside these lies outside the span as an instant.
    if (utc < zone_cache::kFirstWall || utc > zone_cache::kLastWall)
        ThrowFailureCode(E_INVALIDARG);
    int64_t instant = 0;
    int32_t offset = 0;
    try {
        instant = zone.Cache().InstantOfUtc(utc);
        if (instant >= kMinSeconds && instant <= kMaxSeconds)
            offset = zone.Cache().OffsetAt(instant);
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
    return CTimeValue(CheckedInstant(instant, offset));
}

std::int64_t CTimeValue::GetUtcSeconds(const CZone& zone) const
{
    if (m_seconds < kMinSeconds || m_seconds > kMaxSeconds)
        ThrowFailureCode(E_INVALIDARG);
    try {
        return m_seconds - zone.Cache().LocalTimeAt(m_seconds).leapSeconds;
    } catch (const std::bad_alloc&) {
        ThrowFailureCode(E_OUTOFMEMORY);
    }
}

bool CTimeValue::ZoneSettingsLoaded() noexcept
{
    return zone_cache::SettingsLoaded();
}
