#include "search/QueryReader.h"

#include "time/Calendar.h"
#include "time/TimeValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace {

// Long enough for a date-time with a few spaces between its halves; anything longer is no form
// of ours, and is dropped before it is looked at.
constexpr std::size_t kMaxQueryLength = 64;

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00A0' || c == u'\u3000';
}

// The ASCII form of one character of a query: full-width digits, dash and colon (what a Chinese
// input method types in its full-width mode) as their ASCII forms, every space as ' '. Zero for
// a character that no form has.
char Narrow(char16_t c)
{
    if (IsSpace(c))
        return ' ';
    if (c >= u'\uFF10' && c <= u'\uFF19')
        return static_cast<char>('0' + (c - u'\uFF10'));
    if (c == u'\uFF0D')
        return '-';
    if (c == u'\uFF1A')
        return ':';
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u':')
        return static_cast<char>(c);
    return 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    for (const char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// The value of a run of at most 18 digits, or -1 when one is not a digit.
std::int64_t Number(std::string_view digits)
{
    std::int64_t value = 0;
    for (const char c : digits) {
        if (!IsDigit(c))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::u16string Widen(std::string_view ascii)
{
    return {ascii.begin(), ascii.end()};
}

// The local text of an instant, or nothing when the instant or its local time lies outside the
// span: the time value's formatting gives no text for either.
std::optional<std::u16string> LocalText(std::int64_t seconds)
{
    std::u16string text = CTimeValue(seconds).FormatTime(TIME_TEXT_FORMAT);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::u16string TwoDigits(std::int64_t value)
{
    return {static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
}

// "2010-12-31 16:00:00": the instant's date-time in UTC, in the dialog's text form (a year of the
// span has four digits).
std::u16string UtcText(std::int64_t seconds)
{
    const std::int64_t days = calendar::FloorDiv(seconds, calendar::kSecondsPerDay);
    const std::int64_t second = seconds - days * calendar::kSecondsPerDay;
    const calendar::CivilDate date = calendar::CivilFromDays(days);
    return Widen(std::to_string(date.year)) + u"-" + TwoDigits(date.month) + u"-" + TwoDigits(date.day) + u" "
        + TwoDigits(second / 3600) + u":" + TwoDigits(second / 60 % 60) + u":" + TwoDigits(second % 60);
}

// The UTC offset the local text shows for an instant: "+08:00", "-04:00", "+05:45" (with seconds
// only where a zone's offset has them).
std::u16string OffsetText(std::u16string_view localText, std::int64_t seconds)
{
    const auto field = [&](std::size_t at, std::size_t length) {
        std::int64_t value = 0;
        for (const char16_t c : localText.substr(at, length))
            value = value * 10 + (c - u'0');
        return value;
    };
    const std::int64_t wall
        = calendar::DaysFromCivil(field(0, 4), static_cast<int>(field(5, 2)), static_cast<int>(field(8, 2)))
            * calendar::kSecondsPerDay
        + field(11, 2) * 3600 + field(14, 2) * 60 + field(17, 2);
    const std::int64_t offset = wall - seconds;
    const std::int64_t size = offset < 0 ? -offset : offset;
    std::u16string text
        = (offset < 0 ? u"-" : u"+") + TwoDigits(size / 3600) + u":" + TwoDigits(size / 60 % 60);
    if (size % 60 != 0)
        text += u":" + TwoDigits(size % 60);
    return text;
}

// ".007" for 7 ms; empty for a timestamp in seconds.
std::u16string FractionText(std::int64_t milliseconds, bool shown)
{
    if (!shown)
        return {};
    return u"." + Widen(std::to_string(1000 + milliseconds % 1000).substr(1)); // "1007" for 7 ms
}

// The letters of a query as a question for the current time: ASCII and full-width letters in
// lower case, everything else as it is.
std::u16string Folded(std::u16string_view query)
{
    std::u16string folded;
    for (char16_t c : query) {
        if (c >= u'\uFF21' && c <= u'\uFF3A')
            c = static_cast<char16_t>(u'a' + (c - u'\uFF21'));
        else if (c >= u'\uFF41' && c <= u'\uFF5A')
            c = static_cast<char16_t>(u'a' + (c - u'\uFF41'));
        else if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        folded += c;
    }
    return folded;
}

std::u16string_view Trimmed(std::u16string_view query)
{
    while (!query.empty() && IsSpace(query.front()))
        query.remove_prefix(1);
    while (!query.empty() && IsSpace(query.back()))
        query.remove_suffix(1);
    return query;
}

} // namespace

CQueryReader::CQueryReader(std::u16string zoneName)
    : m_zoneName(std::move(zoneName))
{
}

bool CQueryReader::AsksForNow(std::u16string_view query)
{
    query = Trimmed(query);
    if (query.empty() || query.size() > 9)
        return false;
    const std::u16string folded = Folded(query);
    for (const std::u16string_view word : {u"now", u"现在", u"时间戳", u"timestamp", u"unix"}) {
        if (folded == word)
            return true;
    }
    return false;
}

std::vector<SearchAnswer> CQueryReader::Read(std::u16string_view query) const
{
    query = Trimmed(query);
    if (query.empty() || query.size() > kMaxQueryLength)
        return {};

    char buffer[kMaxQueryLength];
    for (std::size_t i = 0; i < query.size(); ++i) {
        buffer[i] = Narrow(query[i]);
        if (buffer[i] == 0)
            return {};
    }
    const std::string_view text(buffer, query.size());

    try {
        if (AllDigits(text)) {
            if (text.size() >= 9 && text.size() <= 11)
                return ReadTimestamp(text, false);
            if (text.size() >= 12 && text.size() <= 14)
                return ReadTimestamp(text, true);
            return {}; // "2011" is a year, not a timestamp
        }
        return ReadLocal(text);
    } catch (const CException&) {
        return {}; // out of memory in the time value: no answer rather than a failed call
    }
}

std::vector<SearchAnswer> CQueryReader::ReadNow(std::int64_t milliseconds) const
{
    if (milliseconds < 0)
        return {};
    try {
        const std::int64_t seconds = milliseconds / 1000;
        std::optional<std::u16string> local = LocalText(seconds);
        if (!local)
            return {};
        return {
            {"s", Widen(std::to_string(seconds)), u"当前时间 → 时间戳"},
            {"ms", Widen(std::to_string(milliseconds)), u"当前时间 → 毫秒时间戳"},
            {"local", std::move(*local), u"当前时间 → 本地时间（" + m_zoneName + u"）"},
        };
    } catch (const CException&) {
        return {};
    }
}

std::vector<SearchAnswer> CQueryReader::ReadTimestamp(std::string_view digits, bool milliseconds) const
{
    const std::int64_t number = Number(digits);
    const std::int64_t seconds = milliseconds ? number / 1000 : number;
    std::optional<std::u16string> local = LocalText(seconds);
    if (!local)
        return {};
    const std::u16string fraction = FractionText(number, milliseconds);
    const std::u16string read = (milliseconds ? u"毫秒时间戳 " : u"时间戳 ") + Widen(digits) + u" → ";
    std::u16string iso = *local + fraction + OffsetText(*local, seconds);
    iso[10] = u'T';
    return {
        {"local", *local + fraction, read + u"本地时间（" + m_zoneName + u"）"},
        {"utc", UtcText(seconds) + fraction, read + u"UTC 时间"},
        {"iso", std::move(iso), read + u"ISO 8601（" + m_zoneName + u"）"},
    };
}

std::vector<SearchAnswer> CQueryReader::ReadLocal(std::string_view text) const
{
    // YYYY-MM-DD, then optionally spaces and HH:MM:SS.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return {};
    const std::string_view date = text.substr(0, 10);
    std::string_view time = "00:00:00";
    if (text.size() > 10) {
        const std::size_t at = text.find_first_not_of(' ', 10);
        if (at == 10 || at == std::string_view::npos)
            return {};
        time = text.substr(at);
        if (time.size() != 8 || time[2] != ':' || time[5] != ':')
            return {};
    }
    const auto field = [](std::string_view part, std::size_t at, std::size_t length) {
        return static_cast<int>(Number(part.substr(at, length)));
    };
    const int year = field(date, 0, 4);
    const int month = field(date, 5, 2);
    const int day = field(date, 8, 2);
    const int hour = field(time, 0, 2);
    const int minute = field(time, 3, 2);
    const int second = field(time, 6, 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || minute < 0 || second < 0)
        return {};
    // The time value rolls a day past the month's end into the next month; a query means the date
    // it names, and 2011-02-30 names none.
    if (calendar::CivilFromDays(calendar::DaysFromCivil(year, month, day)).day != day)
        return {};

    std::optional<LocalTimeReading> reading;
    try {
        reading = ReadLocalTime(year, month, day, hour, minute, second);
    } catch (const COleException&) {
        return {}; // a field out of its range (hour 24), or outside the span
    }

    const std::u16string read
        = u"本地时间（" + m_zoneName + u"）" + Widen(date) + u" " + Widen(time) + u" → ";
    std::u16string note;
    switch (reading->rule) {
    case LocalTimeRule::Once:
        break;
    case LocalTimeRule::Repeated:
        note = u"；此时刻出现两次，取后一次";
        break;
    case LocalTimeRule::Skipped:
        // One shift earlier: its own text says best what that is (02:30 read as 01:30).
        note = u"；时钟跳过了此时刻，按 " + reading->value.FormatTime(TIME_TEXT_FORMAT) + u" 计";
        break;
    }
    const std::string seconds = std::to_string(reading->value.GetSeconds());
    return {
        {"s", Widen(seconds), read + u"时间戳" + note},
        {"ms", Widen(seconds + "000"), read + u"毫秒时间戳" + note},
    };
}
