#include "search/QueryReader.h"

#include "time/Calendar.h"
#include "time/TimeValue.h"

#include <cstdint>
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

} // namespace

CQueryReader::CQueryReader(std::u16string zoneName)
    : m_zoneName(std::move(zoneName))
{
}

std::optional<SearchAnswer> CQueryReader::Read(std::u16string_view query) const
{
    while (!query.empty() && IsSpace(query.front()))
        query.remove_prefix(1);
    while (!query.empty() && IsSpace(query.back()))
        query.remove_suffix(1);
    if (query.empty() || query.size() > kMaxQueryLength)
        return std::nullopt;

    char buffer[kMaxQueryLength];
    for (std::size_t i = 0; i < query.size(); ++i) {
        buffer[i] = Narrow(query[i]);
        if (buffer[i] == 0)
            return std::nullopt;
    }
    const std::string_view text(buffer, query.size());

    try {
        if (AllDigits(text)) {
            if (text.size() >= 9 && text.size() <= 11)
                return ReadSeconds(text);
            if (text.size() >= 12 && text.size() <= 14)
                return ReadMilliseconds(text);
            return std::nullopt; // "2011" is a year, not a timestamp
        }
        return ReadLocal(text);
    } catch (const CException&) {
        return std::nullopt; // out of memory in the time value: no answer rather than a failed call
    }
}

std::optional<SearchAnswer> CQueryReader::ReadSeconds(std::string_view digits) const
{
    std::optional<std::u16string> text = LocalText(Number(digits));
    if (!text)
        return std::nullopt;
    return SearchAnswer {
        std::move(*text), u"时间戳 " + Widen(digits) + u" → 本地时间（" + m_zoneName + u"）"};
}

std::optional<SearchAnswer> CQueryReader::ReadMilliseconds(std::string_view digits) const
{
    const std::int64_t milliseconds = Number(digits);
    std::optional<std::u16string> text = LocalText(milliseconds / 1000);
    if (!text)
        return std::nullopt;
    const std::string fraction = std::to_string(1000 + milliseconds % 1000); // "1007" for 7 ms
    return SearchAnswer {std::move(*text) + u"." + Widen(fraction.substr(1)),
        u"毫秒时间戳 " + Widen(digits) + u" → 本地时间（" + m_zoneName + u"）"};
}

std::optional<SearchAnswer> CQueryReader::ReadLocal(std::string_view text) const
{
    // YYYY-MM-DD, then optionally spaces and HH:MM:SS.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const std::string_view date = text.substr(0, 10);
    std::string_view time = "00:00:00";
    if (text.size() > 10) {
        const std::size_t at = text.find_first_not_of(' ', 10);
        if (at == 10 || at == std::string_view::npos)
            return std::nullopt;
        time = text.substr(at);
        if (time.size() != 8 || time[2] != ':' || time[5] != ':')
            return std::nullopt;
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
        return std::nullopt;
    // The time value rolls a day past the month's end into the next month; a query means the date
    // it names, and 2011-02-30 names none.
    if (calendar::CivilFromDays(calendar::DaysFromCivil(year, month, day)).day != day)
        return std::nullopt;

    std::optional<LocalTimeReading> reading;
    try {
        reading = ReadLocalTime(year, month, day, hour, minute, second);
    } catch (const COleException&) {
        return std::nullopt; // a field out of its range (hour 24), or outside the span
    }

    std::u16string description
        = u"本地时间（" + m_zoneName + u"）" + Widen(date) + u" " + Widen(time) + u" → 时间戳";
    switch (reading->rule) {
    case LocalTimeRule::Once:
        break;
    case LocalTimeRule::Repeated:
        description += u"；此时刻出现两次，取后一次";
        break;
    case LocalTimeRule::Skipped:
        // One shift earlier: its own text says best what that is (02:30 read as 01:30).
        description += u"；时钟跳过了此时刻，按 " + reading->value.FormatTime(TIME_TEXT_FORMAT) + u" 计";
        break;
    }
    return SearchAnswer {Widen(std::to_string(reading->value.GetSeconds())), std::move(description)};
}
