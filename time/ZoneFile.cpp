// The zone file reader. Knows nothing of windows; reads no file itself.
//
// Every count and index of the file is checked before it is used: a file is untrusted input (TZDIR
// may point anywhere), and fuzz/zone_file_fuzz.cpp feeds this arbitrary bytes.

#include "time/ZoneFile.h"

#include "time/Calendar.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

using std::int32_t;
using std::int64_t;

// ---------------------------------------------------------------------------------------------
// The rule string

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

class RuleText {
public:
    explicit RuleText(std::string_view text)
        : m_text(text)
    {
    }

    [[nodiscard]] bool AtEnd() const { return m_at == m_text.size(); }
    [[nodiscard]] char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }
    bool Skip(char c)
    {
        if (Peek() != c)
            return false;
        ++m_at;
        return true;
    }

    // A zone's abbreviation: three or more letters, or three or more letters, digits and signs
    // between < and >.
    std::optional<std::string> Name()
    {
        const std::size_t start = m_at;
        if (Skip('<')) {
            while (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '+' || Peek() == '-')
                ++m_at;
            const std::size_t end = m_at;
            if (!Skip('>') || end - start - 1 < 3)
                return std::nullopt;
            return std::string(m_text.substr(start + 1, end - start - 1));
        }
        while (IsLetter(Peek()))
            ++m_at;
        if (m_at - start < 3)
            return std::nullopt;
        return std::string(m_text.substr(start, m_at - start));
    }

    // An unsigned number of at most `digits` digits.
    std::optional<int> Number(int digits)
    {
        if (!IsDigit(Peek()))
            return std::nullopt;
        int value = 0;
        for (int n = 0; n < digits && IsDigit(Peek()); ++n)
            value = value * 10 + (m_text[m_at++] - '0');
        if (IsDigit(Peek()))
            return std::nullopt;
        return value;
    }

    // [+-]hh[:mm[:ss]] in seconds, hours at most maxHours.
    std::optional<int32_t> Time(int maxHours)
    {
        const bool negative = Skip('-');
        if (!negative)
            Skip('+');
        const std::optional<int> hours = Number(3);
        if (!hours || *hours > maxHours)
            return std::nullopt;
        int32_t seconds = *hours * 3600;
        for (const int32_t unit : {60, 1}) {
            if (!Skip(':'))
                break;
            const std::optional<int> part = Number(2);
            if (!part || *part > 59)
                return std::nullopt;
            seconds += *part * unit;
        }
        return negative ? -seconds : seconds;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// ---------------------------------------------------------------------------------------------
// The file

class Bytes {
public:
    explicit Bytes(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    [[nodiscard]] bool Has(std::size_t n) const { return m_bytes.size() - m_at >= n; }
    [[nodiscard]] std::size_t Left() const { return m_bytes.size() - m_at; }
    std::string_view Take(std::size_t n)
    {
        const std::string_view part = m_bytes.substr(m_at, n);
        m_at += n;
        return part;
    }
    // Big-endian two's complement, 4 or 8 bytes (checked by the caller).
    int64_t Signed(std::size_t n)
    {
        std::uint64_t value = 0;
        for (const char c : Take(n))
            value = value << 8 | static_cast<unsigned char>(c);
        if (n < 8 && (value >> (8 * n - 1)) != 0)
            value |= ~std::uint64_t {0} << (8 * n);
        return static_cast<int64_t>(value);
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Take(1)[0]); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

struct Header {
    char version; // '\0', '2', '3' or '4'
    std::uint32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
};

std::optional<Header> ReadHeader(Bytes& in)
{
    if (!in.Has(44))
        return std::nullopt;
    Header header {};
    if (in.Take(4) != "TZif")
        return std::nullopt;
    header.version = in.Take(1)[0];
    if (header.version != '\0' && header.version != '2' && header.version != '3' && header.version != '4')
        return std::nullopt;
    in.Take(15);
    std::uint32_t* const counts[] = {&header.isutcnt, &header.isstdcnt, &header.leapcnt, &header.timecnt,
        &header.typecnt, &header.charcnt};
    for (std::uint32_t* count : counts)
        *count = static_cast<std::uint32_t>(in.Signed(4));
    // RFC 8536's own limits: a type index is a byte, and the indicators, where present, one per type.
    if (header.typecnt == 0 || header.typecnt > 256 || header.charcnt == 0
        || (header.isutcnt != 0 && header.isutcnt != header.typecnt)
        || (header.isstdcnt != 0 && header.isstdcnt != header.typecnt))
        return std::nullopt;
    return header;
}

// The size of a data block whose times take timeSize bytes, or nothing when the counts alone
// exceed the largest file read.
std::optional<std::size_t> BlockSize(const Header& h, std::size_t timeSize)
{
    const std::uint64_t size = std::uint64_t {h.timecnt} * (timeSize + 1) + std::uint64_t {h.typecnt} * 6
        + h.charcnt + std::uint64_t {h.leapcnt} * (timeSize + 4) + h.isstdcnt + h.isutcnt;
    if (size > CZoneFile::kMaxSize)
        return std::nullopt;
    return static_cast<std::size_t>(size);
}

bool WithinADay(int64_t offset)
{
    return offset > -calendar::kSecondsPerDay && offset < calendar::kSecondsPerDay;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CZoneRule

std::optional<CZoneRule> CZoneRule::Parse(std::string_view text)
{
    RuleText in(text);
    CZoneRule rule;
    std::optional<std::string> name = in.Name();
    // POSIX writes offsets west of UTC as positive; hours at most 24 (RFC 8536 allows the same).
    std::optional<int32_t> west = name ? in.Time(24) : std::nullopt;
    if (!west)
        return std::nullopt;
    rule.m_standardName = std::move(*name);
    rule.m_standardOffset = -*west;
    if (!WithinADay(rule.m_standardOffset))
        return std::nullopt;
    if (in.AtEnd())
        return rule;

    name = in.Name();
    if (!name)
        return std::nullopt;
    rule.m_daylightName = std::move(*name);
    rule.m_hasDaylight = true;
    rule.m_daylightOffset = rule.m_standardOffset + 3600;
    if (in.Peek() != ',') {
        west = in.Time(24);
        if (!west)
            return std::nullopt;
        rule.m_daylightOffset = -*west;
    }
    for (Change* change : {&rule.m_start, &rule.m_end}) {
        if (!in.Skip(','))
            return std::nullopt;
        if (in.Skip('M')) {
            change->kind = Change::Kind::MonthWeekDay;
            const std::optional<int> month = in.Number(2);
            const std::optional<int> week = month && in.Skip('.') ? in.Number(1) : std::nullopt;
            const std::optional<int> day = week && in.Skip('.') ? in.Number(1) : std::nullopt;
            if (!day || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *day > 6)
                return std::nullopt;
            change->month = *month;
            change->week = *week;
            change->day = *day;
        } else {
            const bool julian = in.Skip('J');
            change->kind = julian ? Change::Kind::JulianSkippingLeapDay : Change::Kind::JulianZeroBased;
            const std::optional<int> day = in.Number(3);
            if (!day || *day > 365 || (julian && *day == 0))
                return std::nullopt;
            change->day = *day;
        }
        change->time = 2 * 3600;
        if (in.Skip('/')) {
            const std::optional<int32_t> time = in.Time(167);
            if (!time)
                return std::nullopt;
            change->time = *time;
        }
    }
    // POSIX lets either offset reach a day or more (24 hours, and daylight time an hour past
    // that); no real zone's does, and the zone cache holds none, as for the file's own types.
    if (!in.AtEnd() || !WithinADay(rule.m_daylightOffset))
        return std::nullopt;
    return rule;
}

// The instant of a change in a year, the local time of its date and time read with `offset` (the
// one in force before it). As the C library computes it: from the start of the year in UTC, and
// from 1970-01-01 for the years up to 1970 (their weekdays and leap days still their own).
int64_t CZoneRule::ChangeInYear(const Change& change, int64_t year, int32_t offset)
{
    constexpr int64_t kDay = calendar::kSecondsPerDay;
    int64_t t = year > 1970 ? calendar::YearStart(year) : 0;
    switch (change.kind) {
    case Change::Kind::JulianSkippingLeapDay:
        t += (change.day - 1) * kDay + (change.day >= 60 && calendar::DaysInMonth(year, 2) == 29 ? kDay : 0);
        break;
    case Change::Kind::JulianZeroBased:
        t += change.day * kDay;
        break;
    case Change::Kind::MonthWeekDay: {
        const int64_t first = calendar::DaysFromCivil(year, change.month, 1);
        t += (first - calendar::DaysFromCivil(year, 1, 1)) * kDay;
        int day = (change.day - calendar::Weekday(first) + 7) % 7; // of the month, from 0
        for (int week = 1; week < change.week && day + 7 < calendar::DaysInMonth(year, change.month); ++week)
            day += 7;
        t += day * kDay;
        break;
    }
    }
    return t - offset + change.time;
}

CZoneRule::Reading CZoneRule::At(int64_t instant) const
{
    if (!m_hasDaylight)
        return {m_standardOffset, false, m_standardName.c_str()};
    const int64_t year = calendar::CivilFromDays(calendar::FloorDiv(instant, calendar::kSecondsPerDay)).year;
    const int64_t start = ChangeInYear(m_start, year, m_standardOffset);
    const int64_t end = ChangeInYear(m_end, year, m_daylightOffset);
    // Southern hemisphere: daylight-saving time spans the new year.
    const bool inDaylight
        = start > end ? instant < end || instant >= start : instant >= start && instant < end;
    return inDaylight ? Reading {m_daylightOffset, true, m_daylightName.c_str()}
                      : Reading {m_standardOffset, false, m_standardName.c_str()};
}

// ---------------------------------------------------------------------------------------------
// CZoneFile

std::optional<CZoneFile> CZoneFile::Parse(std::string_view bytes)
{
    if (bytes.size() > kMaxSize)
        return std::nullopt;
    Bytes in(bytes);
    std::optional<Header> header = ReadHeader(in);
    if (!header)
        return std::nullopt;
    std::size_t timeSize = 4;
    if (header->version != '\0') {
        // The version 1 block is for readers of 32-bit times; the second block holds the whole data.
        const std::optional<std::size_t> skip = BlockSize(*header, 4);
        if (!skip || !in.Has(*skip))
            return std::nullopt;
        in.Take(*skip);
        const char version = header->version;
        header = ReadHeader(in);
        if (!header || header->version != version)
            return std::nullopt;
        timeSize = 8;
    }
    const std::optional<std::size_t> size = BlockSize(*header, timeSize);
    if (!size || !in.Has(*size))
        return std::nullopt;

    CZoneFile zone;
    zone.m_transitions.reserve(header->timecnt);
    for (std::uint32_t i = 0; i < header->timecnt; ++i) {
        const int64_t at = in.Signed(timeSize);
        if (!zone.m_transitions.empty() && at <= zone.m_transitions.back())
            return std::nullopt;
        zone.m_transitions.push_back(at);
    }
    zone.m_transitionTypes.reserve(header->timecnt);
    for (std::uint32_t i = 0; i < header->timecnt; ++i) {
        const std::uint8_t type = in.Byte();
        if (type >= header->typecnt)
            return std::nullopt;
        zone.m_transitionTypes.push_back(type);
    }
    for (std::uint32_t i = 0; i < header->typecnt; ++i) {
        const int64_t offset = in.Signed(4);
        const std::uint8_t isdst = in.Byte();
        const std::uint8_t abbreviation = in.Byte();
        // Offsets beyond a day either way are not the zone cache's (nor any real zone's).
        if (isdst > 1 || abbreviation >= header->charcnt || !WithinADay(offset))
            return std::nullopt;
        zone.m_types.push_back({static_cast<int32_t>(offset), isdst == 1, abbreviation});
    }
    zone.m_abbreviations = std::string(in.Take(header->charcnt));
    zone.m_abbreviations.push_back('\0'); // the last one may lack its terminator
    for (std::uint32_t i = 0; i < header->leapcnt; ++i) {
        const int64_t at = in.Signed(timeSize);
        const int64_t correction = in.Signed(4);
        // Each record adds or takes away one second (RFC 8536), which the zone cache relies on to
        // tell the leap seconds so far from the time of day.
        const int64_t previous = zone.m_leaps.empty() ? 0 : zone.m_leaps.back().correction;
        if ((!zone.m_leaps.empty() && at <= zone.m_leaps.back().at)
            || (correction - previous != 1 && correction - previous != -1))
            return std::nullopt;
        zone.m_leaps.push_back({at, static_cast<int32_t>(correction)});
    }
    for (std::uint32_t i = 0; i < header->isstdcnt + header->isutcnt; ++i) {
        if (in.Byte() > 1)
            return std::nullopt;
    }

    if (header->version != '\0') {
        // The footer: a newline, a rule string (perhaps empty), a newline. An empty one, or one the
        // C library would not read as a whole rule (or with an offset of a day or more, which no
        // zone of the database has), leaves the last transition's type in force.
        const std::string_view rest = in.Take(in.Left());
        const std::size_t end
            = rest.size() >= 2 && rest[0] == '\n' ? rest.find('\n', 1) : std::string_view::npos;
        if (end == std::string_view::npos)
            return std::nullopt;
        if (end > 1)
            zone.m_footer = CZoneRule::Parse(rest.substr(1, end - 1));
    }
    return zone;
}

const CZoneFile::Type& CZoneFile::TypeAt(int64_t instant) const
{
    if (m_transitions.empty() || instant < m_transitions.front()) {
        const auto standard
            = std::find_if(m_types.begin(), m_types.end(), [](const Type& t) { return !t.isdst; });
        return standard != m_types.end() ? *standard : m_types.front();
    }
    const auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), instant);
    return m_types[m_transitionTypes[static_cast<std::size_t>(after - m_transitions.begin()) - 1]];
}

std::optional<host_zone::LocalTime> CZoneFile::LocalTimeAt(int64_t instant) const
{
    int32_t offset = 0;
    bool isdst = false;
    const char* abbreviation = nullptr;
    if (m_footer && !m_transitions.empty() && instant >= m_transitions.back()) {
        const CZoneRule::Reading reading = m_footer->At(instant);
        offset = reading.offset;
        isdst = reading.isdst;
        abbreviation = reading.abbreviation;
    } else {
        const Type& type = TypeAt(instant);
        offset = type.offset;
        isdst = type.isdst;
        abbreviation = m_abbreviations.c_str() + type.abbreviation;
    }

    // The leap seconds counted so far, and whether the instant is one (or the last of a run).
    int64_t correction = 0;
    int hit = 0;
    const auto after = std::upper_bound(
        m_leaps.begin(), m_leaps.end(), instant, [](int64_t t, const Leap& leap) { return t < leap.at; });
    if (after != m_leaps.begin()) {
        auto i = static_cast<std::size_t>(after - m_leaps.begin()) - 1;
        correction = m_leaps[i].correction;
        if (instant == m_leaps[i].at
            && ((i == 0 && m_leaps[i].correction > 0)
                || (i > 0 && m_leaps[i].correction > m_leaps[i - 1].correction))) {
            hit = 1;
            for (; i > 0 && m_leaps[i].at == m_leaps[i - 1].at + 1
                 && m_leaps[i].correction == m_leaps[i - 1].correction + 1;
                 --i)
                ++hit;
        }
    }

    constexpr int64_t kDay = calendar::kSecondsPerDay;
    const int64_t local = instant + offset - correction;
    const int64_t days = calendar::FloorDiv(local, kDay);
    const int64_t secondOfDay = local - days * kDay;
    const calendar::CivilDate date = calendar::CivilFromDays(days);
    if (date.year - 1900 < std::numeric_limits<int>::min()
        || date.year - 1900 > std::numeric_limits<int>::max())
        return std::nullopt;
    host_zone::LocalTime result {};
    std::tm& tm = result.fields;
    tm.tm_year = static_cast<int>(date.year - 1900);
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = static_cast<int>(secondOfDay / 3600);
    tm.tm_min = static_cast<int>(secondOfDay / 60 % 60);
    tm.tm_sec = static_cast<int>(secondOfDay % 60) + hit;
    tm.tm_wday = calendar::Weekday(days);
    tm.tm_yday = static_cast<int>(days - calendar::DaysFromCivil(date.year, 1, 1));
    tm.tm_isdst = isdst ? 1 : 0;
#ifndef _WIN32
    tm.tm_gmtoff = offset;
    tm.tm_zone = abbreviation;
#else
    (void)abbreviation;
#endif
    result.utcOffset = offset;
    return result;
}
