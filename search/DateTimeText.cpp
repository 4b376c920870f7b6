#include "search/DateTimeText.h"

#include "search/Ascii.h"

#include "time/Calendar.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::array<std::string_view, 7> kDayNames = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr std::array<std::string_view, 12> kMonthNames
    = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

// The longest offset any zone has had or has: Kiribati's +14:00.
constexpr int kMaxOffsetSeconds = 14 * 3600;

// The text still to read, taken from its front; every Take* leaves it as it was when it fails.
class CScan {
public:
    explicit CScan(std::string_view text)
        : m_rest(text)
    {
    }

    [[nodiscard]] bool AtEnd() const { return m_rest.empty(); }
    [[nodiscard]] char Next() const { return m_rest.empty() ? '\0' : m_rest.front(); }

    bool Take(char c)
    {
        if (m_rest.empty() || m_rest.front() != c)
            return false;
        m_rest.remove_prefix(1);
        return true;
    }

    bool Take(std::string_view word)
    {
        if (!m_rest.starts_with(word))
            return false;
        m_rest.remove_prefix(word.size());
        return true;
    }

    // How many spaces were taken.
    std::size_t TakeSpaces()
    {
        std::size_t count = 0;
        while (Take(' '))
            ++count;
        return count;
    }

    // A run of min to max digits, as many as there are up to max: its value, or -1. *count gets
    // how many there were.
    int TakeNumber(std::size_t min, std::size_t max, std::size_t* count = nullptr)
    {
        std::size_t length = 0;
        int value = 0;
        while (length < max && length < m_rest.size() && IsAsciiDigit(m_rest[length]))
            value = value * 10 + (m_rest[length++] - '0');
        if (length < min)
            return -1;
        m_rest.remove_prefix(length);
        if (count != nullptr)
            *count = length;
        return value;
    }

    std::string_view TakeDigits(std::size_t max)
    {
        std::size_t length = 0;
        while (length < max && length < m_rest.size() && IsAsciiDigit(m_rest[length]))
            ++length;
        const std::string_view digits = m_rest.substr(0, length);
        m_rest.remove_prefix(length);
        return digits;
    }

    std::string_view TakeCharacters(std::size_t count)
    {
        if (m_rest.size() < count)
            return {};
        const std::string_view letters = m_rest.substr(0, count);
        m_rest.remove_prefix(count);
        return letters;
    }

    // 1 to 12 for a month's English name, 0 for none.
    int TakeMonthName()
    {
        for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
            if (Take(kMonthNames[i]))
                return static_cast<int>(i) + 1;
        }
        return 0;
    }

private:
    std::string_view m_rest;
};

// "8:00", "08:00:00", "08:00:00.123456789".
bool TakeClock(CScan& scan, DateTimeText& fields)
{
    fields.hour = scan.TakeNumber(1, 2);
    if (fields.hour < 0 || !scan.Take(':'))
        return false;
    fields.minute = scan.TakeNumber(2, 2);
    if (fields.minute < 0)
        return false;
    if (!scan.Take(':'))
        return true;
    fields.second = scan.TakeNumber(2, 2);
    if (fields.second < 0)
        return false;
    if (!scan.Take('.'))
        return true;
    fields.fraction = scan.TakeDigits(9);
    return !fields.fraction.empty();
}

// "8时", "8时30分", "08时00分00秒": each number ends with its mark, so none is read unfinished.
bool TakeChineseClock(CScan& scan, DateTimeText& fields)
{
    fields.hour = scan.TakeNumber(1, 2);
    if (fields.hour < 0 || !scan.Take(kHourMark))
        return false;
    if (scan.AtEnd())
        return true;
    fields.minute = scan.TakeNumber(1, 2);
    if (fields.minute < 0 || !scan.Take(kMinuteMark))
        return false;
    if (scan.AtEnd())
        return true;
    fields.second = scan.TakeNumber(1, 2);
    return fields.second >= 0 && scan.Take(kSecondMark);
}

// How a form writes its offset in digits: ISO 8601 as +08, +0800 or +08:00; mail and logs always
// as +0800, so that there "+05" is a "+0530" still being typed.
enum class ZoneDigits { Iso8601, FourDigits };

// "z", "ut", "utc", "gmt", or the offset in digits. A sign with less than its hours, or hours with
// one digit of minutes, is a zone still being typed: not one.
bool TakeZone(CScan& scan, DateTimeText& fields, ZoneDigits digits)
{
    if (scan.Take("utc") || scan.Take("ut") || scan.Take("gmt") || scan.Take('z')) {
        fields.offset = 0;
        fields.offsetNamed = true;
        return true;
    }
    const char sign = scan.Next();
    if (!scan.Take('+') && !scan.Take('-'))
        return false;
    const int hours = scan.TakeNumber(2, 2);
    if (hours < 0)
        return false;
    int minutes = 0;
    if (digits == ZoneDigits::FourDigits || scan.Take(':') || IsAsciiDigit(scan.Next())) {
        minutes = scan.TakeNumber(2, 2);
        if (minutes < 0 || minutes > 59)
            return false;
    }
    const int offset = hours * 3600 + minutes * 60;
    if (offset > kMaxOffsetSeconds)
        return false;
    fields.offset = sign == '-' ? -offset : offset;
    fields.offsetNamed = false;
    return true;
}

std::int64_t DaysOf(const DateTimeText& fields)
{
    return calendar::DaysFromCivil(fields.year, fields.month, fields.day);
}

// A date that exists, and a time of day that every day has.
bool Exists(const DateTimeText& fields)
{
    if (fields.month < 1 || fields.month > 12 || fields.day < 1)
        return false;
    // A day past the month's end rolls into the next month.
    if (calendar::CivilFromDays(DaysOf(fields)).day != fields.day)
        return false;
    return fields.hour <= 23 && fields.minute <= 59 && fields.second <= 59;
}

// "2011-01-01", then a time after a T or spaces, then optionally its zone.
bool TakeIso8601(CScan& scan, DateTimeText& fields)
{
    fields.form = DateTimeForm::Iso8601;
    if (!scan.Take('-') || (fields.month = scan.TakeNumber(2, 2)) < 0 || !scan.Take('-')
        || (fields.day = scan.TakeNumber(2, 2)) < 0)
        return false;
    if (scan.AtEnd())
        return true;
    if (!scan.Take('t') && scan.TakeSpaces() == 0)
        return false;
    if (!TakeClock(scan, fields))
        return false;
    scan.TakeSpaces();
    return scan.AtEnd() || TakeZone(scan, fields, ZoneDigits::Iso8601);
}

// "2011/1/1", "2011.01.01", then optionally spaces and a time.
bool TakeNumericDate(CScan& scan, DateTimeText& fields)
{
    const char separator = scan.Next();
    fields.form = separator == '/' ? DateTimeForm::Slashes : DateTimeForm::Dots;
    std::size_t monthDigits = 0;
    std::size_t dayDigits = 0;
    if (!scan.Take(separator) || (fields.month = scan.TakeNumber(1, 2, &monthDigits)) < 0
        || !scan.Take(separator) || (fields.day = scan.TakeNumber(1, 2, &dayDigits)) < 0)
        return false;
    if (monthDigits == 2 && fields.month < 10 && dayDigits == 1)
        return false;
    if (scan.AtEnd())
        return true;
    return scan.TakeSpaces() > 0 && TakeClock(scan, fields);
}

// "2011年1月1日", then optionally (spaces or not) a time with colons or with 时分秒.
bool TakeChineseDate(CScan& scan, DateTimeText& fields)
{
    fields.form = DateTimeForm::Chinese;
    if (!scan.Take(kYearMark) || (fields.month = scan.TakeNumber(1, 2)) < 0 || !scan.Take(kMonthMark)
        || (fields.day = scan.TakeNumber(1, 2)) < 0 || !scan.Take(kDayMark))
        return false;
    scan.TakeSpaces();
    if (scan.AtEnd())
        return true;
    CScan colons = scan;
    if (TakeClock(colons, fields) && colons.AtEnd()) {
        scan = colons;
        return true;
    }
    fields.minute = fields.second = 0;
    fields.fraction = {};
    return TakeChineseClock(scan, fields);
}

// "[Sat, ]1 Jan 2011 08:00:00 +0800", the day's name (when stated) the date's own.
bool TakeRfc2822(CScan& scan, DateTimeText& fields)
{
    fields.form = DateTimeForm::Rfc2822;
    int dayOfWeek = -1;
    if (!IsAsciiDigit(scan.Next())) {
        const std::string_view name = scan.TakeCharacters(3);
        if ((dayOfWeek = DayOfWeekNamed(name)) < 0 || !scan.Take(','))
            return false;
        scan.TakeSpaces();
    }
    if ((fields.day = scan.TakeNumber(1, 2)) < 0 || scan.TakeSpaces() == 0
        || (fields.month = scan.TakeMonthName()) == 0 || scan.TakeSpaces() == 0
        || (fields.year = scan.TakeNumber(4, 4)) < 0 || scan.TakeSpaces() == 0 || !TakeClock(scan, fields)
        || scan.TakeSpaces() == 0 || !TakeZone(scan, fields, ZoneDigits::FourDigits))
        return false;
    return dayOfWeek < 0 || (Exists(fields) && calendar::Weekday(DaysOf(fields)) == dayOfWeek);
}

// "01/Jan/2011:08:00:00 +0800".
bool TakeAccessLog(CScan& scan, DateTimeText& fields)
{
    fields.form = DateTimeForm::AccessLog;
    return (fields.day = scan.TakeNumber(2, 2)) >= 0 && scan.Take('/')
        && (fields.month = scan.TakeMonthName()) != 0 && scan.Take('/')
        && (fields.year = scan.TakeNumber(4, 4)) >= 0 && scan.Take(':') && TakeClock(scan, fields)
        && scan.TakeSpaces() > 0 && TakeZone(scan, fields, ZoneDigits::FourDigits);
}

// Which form a text may be in, told by its first characters.
bool TakeAnyForm(CScan& scan, std::string_view text, DateTimeText& fields)
{
    std::size_t digits = 0;
    while (digits < text.size() && IsAsciiDigit(text[digits]))
        ++digits;
    if (digits == 0)
        return TakeRfc2822(scan, fields);
    const char after = digits < text.size() ? text[digits] : '\0';
    if (digits == 4) {
        fields.year = scan.TakeNumber(4, 4);
        switch (after) {
        case '-':
            return TakeIso8601(scan, fields);
        case '/':
        case '.':
            return TakeNumericDate(scan, fields);
        case kYearMark:
            return TakeChineseDate(scan, fields);
        default:
            return false;
        }
    }
    if (digits <= 2 && after == ' ')
        return TakeRfc2822(scan, fields);
    if (digits == 2 && after == '/')
        return TakeAccessLog(scan, fields);
    return false;
}

} // namespace

std::optional<DateTimeText> ReadDateTimeText(std::string_view text)
{
    DateTimeText fields {};
    CScan scan(text);
    if (!TakeAnyForm(scan, text, fields) || !scan.AtEnd() || !Exists(fields))
        return std::nullopt;
    return fields;
}

int DayOfWeekNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kDayNames.size(); ++i) {
        if (name == kDayNames[i])
            return static_cast<int>(i);
    }
    return -1;
}
