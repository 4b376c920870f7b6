#include "search/QueryReader.h"

#include "search/Ascii.h"
#include "search/DateTimeText.h"
#include "search/HowLongAgo.h"
#include "search/ZoneLookup.h"

#include "time/Calendar.h"
#include "time/TimeValue.h"
#include "time/Zone.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace {

// Long enough for a date-time with a few spaces between its parts; anything longer or shorter is
// no form of ours, and is dropped before it is looked at. The shortest: "2011/1/1".
constexpr std::size_t kMaxQueryLength = 64;
constexpr std::size_t kMinQueryLength = 8;
// And a zone's name after it (search/ZoneLookup.h takes names of up to 48 characters).
constexpr std::size_t kMaxZoneQueryLength = kMaxQueryLength + 1 + 48;

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00A0' || c == u'\u3000';
}

// The ASCII form of one character of a query: full-width forms (what a Chinese input method types
// in its full-width mode) as their ASCII ones, letters in lower case, every space as ' ', and the
// Chinese date's and time's characters as their marks. Zero for a character that no form has.
char Narrow(char16_t c)
{
    if (IsSpace(c))
        return ' ';
    if (c >= u'\uFF01' && c <= u'\uFF5E')
        c = static_cast<char16_t>(c - (u'\uFF01' - u'!'));
    if (c >= u'A' && c <= u'Z')
        return static_cast<char>(c - u'A' + u'a');
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return static_cast<char>(c);
    switch (c) {
    case u'-':
    case u':':
    case u'/':
    case u'.':
    case u'+':
    case u',':
        return static_cast<char>(c);
    case u'年':
        return kYearMark;
    case u'月':
        return kMonthMark;
    case u'日':
        return kDayMark;
    case u'时':
        return kHourMark;
    case u'分':
        return kMinuteMark;
    case u'秒':
        return kSecondMark;
    default:
        return 0;
    }
}

// Whether a trimmed query may be a form at all, told from its first characters: every form starts
// with a digit, but for an RFC 2822 date with its day's name ("Sat,"). Most queries are words,
// refused here before anything else is done with them.
bool MayBeAForm(std::u16string_view query)
{
    const char first = Narrow(query.front());
    if (IsAsciiDigit(first))
        return true;
    if (query.size() < 4 || Narrow(query[3]) != ',')
        return false;
    const char name[] = {first, Narrow(query[1]), Narrow(query[2])};
    return DayOfWeekNamed({name, 3}) >= 0;
}

bool AllDigits(std::string_view text)
{
    for (const char c : text) {
        if (!IsAsciiDigit(c))
            return false;
    }
    return true;
}

// The value of a run of at most 18 digits, or -1 when one is not a digit.
std::int64_t Number(std::string_view digits)
{
    std::int64_t value = 0;
    for (const char c : digits) {
        if (!IsAsciiDigit(c))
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
std::optional<std::u16string> LocalText(std::int64_t seconds, const CZone& zone)
{
    std::u16string text = CTimeValue(seconds).FormatTime(TIME_TEXT_FORMAT, zone);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::u16string TwoDigits(std::int64_t value)
{
    return {static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
}

// "2011-01-01 08:00:00": the fields read, in the dialog's text form (a year of the span has four
// digits).
std::u16string FieldsText(const DateTimeText& fields)
{
    char16_t text[] = u"0000-00-00 00:00:00";
    const auto put = [&](std::size_t end, int value, int digits) {
        for (; digits > 0; --digits, value /= 10)
            text[--end] = static_cast<char16_t>(u'0' + value % 10);
    };
    put(4, fields.year, 4);
    put(7, fields.month, 2);
    put(10, fields.day, 2);
    put(13, fields.hour, 2);
    put(16, fields.minute, 2);
    put(19, fields.second, 2);
    return {text, 19};
}

// A UTC offset as ISO 8601 writes it: "+08:00", "-04:00", "+05:45" (with seconds only where a
// zone's offset has them).
std::u16string OffsetText(std::int64_t offset)
{
    const std::int64_t size = offset < 0 ? -offset : offset;
    std::u16string text
        = (offset < 0 ? u"-" : u"+") + TwoDigits(size / 3600) + u":" + TwoDigits(size / 60 % 60);
    if (size % 60 != 0)
        text += u":" + TwoDigits(size % 60);
    return text;
}

// ".123" for the fraction digits "123"; empty for none.
std::u16string FractionText(std::string_view digits)
{
    if (digits.empty())
        return {};
    return u"." + Widen(digits);
}

// The milliseconds of an instant given in seconds and fraction digits, as a count: 1293811200 and
// "5" give "1293811200500", 1293811200 and "123456" give "1293811200123", 0 and "5" give "500".
std::int64_t Milliseconds(std::int64_t seconds, std::string_view fraction)
{
    std::int64_t milliseconds = seconds;
    for (std::size_t i = 0; i < 3; ++i)
        milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    return milliseconds;
}

std::u16string MillisecondsText(std::int64_t seconds, std::string_view fraction)
{
    return Widen(std::to_string(Milliseconds(seconds, fraction)));
}

// The fields' date-time counted as if it were UTC: its seconds since 1970-01-01 00:00:00.
std::int64_t WallSeconds(const DateTimeText& fields)
{
    return calendar::DaysFromCivil(fields.year, fields.month, fields.day) * calendar::kSecondsPerDay
        + fields.hour * 3600 + fields.minute * 60 + fields.second;
}

// What a timestamp of so many fraction digits is called.
std::u16string_view TimestampName(std::size_t fractionDigits)
{
    switch (fractionDigits) {
    case 0:
        return u"时间戳";
    case 3:
        return u"毫秒时间戳";
    case 6:
        return u"微秒时间戳";
    default:
        return u"纳秒时间戳";
    }
}

// What a date-time with its own offset is called: "ISO 8601（+08:00）", "RFC 2822（UTC）".
std::u16string StatedFormName(const DateTimeText& fields)
{
    std::u16string name;
    switch (fields.form) {
    case DateTimeForm::Rfc2822:
        name = u"RFC 2822";
        break;
    case DateTimeForm::AccessLog:
        name = u"访问日志";
        break;
    default:
        name = u"ISO 8601";
        break;
    }
    if (fields.offsetNamed)
        return name + u"（UTC）";
    return name + u"（" + OffsetText(*fields.offset) + u"）";
}

// The letters of a query as a question for the current time: ASCII and full-width letters in
// lower case, everything else as it is.
char16_t Folded(char16_t c)
{
    if (c >= u'\uFF21' && c <= u'\uFF3A')
        return static_cast<char16_t>(u'a' + (c - u'\uFF21'));
    if (c >= u'\uFF41' && c <= u'\uFF5A')
        return static_cast<char16_t>(u'a' + (c - u'\uFF41'));
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c - u'A' + u'a');
    return c;
}

std::u16string Folded(std::u16string_view query)
{
    std::u16string folded;
    for (const char16_t c : query)
        folded += Folded(c);
    return folded;
}

// Whether the query starts with the word, its letters in any case.
bool StartsWithWord(std::u16string_view query, std::u16string_view word)
{
    if (query.size() <= word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Folded(query[i]) != word[i])
            return false;
    }
    return true;
}

// "；约 16 年前": how far the instant lies from the clock's time, when the reader was given it
// (counted as the instant's zone counts; NowInZone).
std::u16string Distance(std::optional<std::int64_t> now, std::int64_t seconds, std::string_view fraction)
{
    if (!now)
        return {};
    const std::u16string far = HowLongAgo(Milliseconds(seconds, fraction), *now);
    return far.empty() ? far : u"；" + far;
}

// The clock's time, a count of the session's clock, as the zone's clock counts it: where one of the
// two counts leap seconds and the other does not, the same instant has counts up to 27 s apart.
std::optional<std::int64_t> NowInZone(std::optional<std::int64_t> now, const CZone& zone)
{
    if (!now)
        return now;
    try {
        const std::int64_t utc = CTimeValue(*now / 1000).GetUtcSeconds(CZone::Session());
        return CTimeValue::FromUtcSeconds(utc, zone).GetSeconds() * 1000 + *now % 1000;
    } catch (const COleException&) {
        return std::nullopt; // a clock outside the span: no distance said
    }
}

// "right/Europe/Berlin" as it is written, when it is written as a tz name of two or more parts;
// empty for anything else.
std::string TzNameAsWritten(std::u16string_view name)
{
    std::string id;
    for (const char16_t c : name) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'/' || c == u'_' || c == u'-' || c == u'+';
        if (!allowed)
            return {};
        id.push_back(static_cast<char>(c));
    }
    return id.find('/') == std::string::npos ? std::string() : id;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3; // the table holds no 4-byte sequences
        char32_t code = length == 1 ? c : length == 2 ? c & 0x1F : c & 0x0F;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(static_cast<char16_t>(code));
        i += length;
    }
    return out;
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

CQueryReader::~CQueryReader() = default;

std::optional<CQueryReader::NowQuestion> CQueryReader::AsksForNow(std::u16string_view query)
{
    query = Trimmed(query);
    if (query.empty() || query.size() > kMaxZoneQueryLength)
        return std::nullopt;
    // "东京时间", "东京现在", "东京 现在": a zone's name, then the word.
    for (const std::u16string_view word : {u"时间", u"现在"}) {
        if (query.size() > word.size() && query.substr(query.size() - word.size()) == word) {
            if (const std::optional<NamedZone> zone
                = LookUpZone(Trimmed(query.substr(0, query.size() - word.size()))))
                return NowQuestion {std::string(zone->id)};
        }
    }
    // "now tokyo", "现在 东京": the word, then a zone's name.
    for (const std::u16string_view word : {u"now ", u"现在 "}) {
        if (StartsWithWord(query, word)) {
            if (const std::optional<NamedZone> zone = LookUpZone(Trimmed(query.substr(word.size()))))
                return NowQuestion {std::string(zone->id)};
            return std::nullopt;
        }
    }
    if (query.size() > 9)
        return std::nullopt;
    const std::u16string folded = Folded(query);
    for (const std::u16string_view word : {u"now", u"现在", u"时间戳", u"timestamp", u"unix"}) {
        if (folded == word)
            return NowQuestion {};
    }
    return std::nullopt;
}

CQueryReader::Where CQueryReader::Session(std::optional<std::int64_t> now) const
{
    return {&CZone::Session(), u"本地时间（" + m_zoneName + u"）", u"ISO 8601（" + m_zoneName + u"）", now};
}

std::optional<CQueryReader::Where> CQueryReader::Named(
    std::string_view id, std::optional<std::int64_t> now) const
{
    // Kept: a few zones, each with its own cache, as a search asks for one zone key after key.
    constexpr std::size_t kKeptZones = 4;
    auto loaded
        = std::find_if(m_zones.begin(), m_zones.end(), [&](const LoadedZone& z) { return z.id == id; });
    if (loaded == m_zones.end()) {
        std::unique_ptr<CZone> zone = CZone::Load(id);
        if (zone == nullptr)
            return std::nullopt;
        if (m_zones.size() == kKeptZones)
            m_zones.erase(m_zones.begin());
        m_zones.push_back({std::string(id), std::move(zone)});
        loaded = m_zones.end() - 1;
    } else if (loaded + 1 != m_zones.end()) {
        std::rotate(loaded, loaded + 1, m_zones.end());
        loaded = m_zones.end() - 1;
    }
    // "东京（Asia/Tokyo）", or the tz name alone where ICU has no Chinese name for it.
    const std::optional<NamedZone> names = LookUpZone(Widen(id));
    const std::u16string tzName = Widen(id);
    std::u16string shown = tzName;
    if (names && !names->chinese.empty())
        shown = FromUtf8(names->chinese) + u"（" + tzName + u"）";
    return Where {loaded->zone.get(), shown, u"ISO 8601，" + shown, NowInZone(now, *loaded->zone)};
}

std::vector<SearchAnswer> CQueryReader::Read(std::u16string_view query, std::optional<std::int64_t> now) const
{
    query = Trimmed(query);
    if (query.size() < kMinQueryLength || query.size() > kMaxZoneQueryLength || !MayBeAForm(query))
        return {};
    try {
        if (query.size() <= kMaxQueryLength) {
            std::vector<SearchAnswer> rows = ReadForm(query, Session(now));
            if (!rows.empty())
                return rows;
        }
        // A zone's name after the form, itself perhaps of several words ("1293811200 new york"):
        // the shortest name that is one, with a form before it.
        for (std::size_t at = query.size(); at-- > kMinQueryLength;) {
            if (!IsSpace(query[at]))
                continue;
            const std::u16string_view name = query.substr(at + 1);
            const std::optional<NamedZone> zone = LookUpZone(name);
            // A tz name the table does not hold (right/Europe/Berlin, or a zone newer than the
            // service) is tried as it is written, when it is written as one.
            const std::string id = zone ? std::string(zone->id) : TzNameAsWritten(name);
            if (id.empty())
                continue;
            const std::u16string_view form = Trimmed(query.substr(0, at));
            if (form.size() < kMinQueryLength || form.size() > kMaxQueryLength)
                continue;
            const std::optional<Where> where = Named(id, now);
            if (!where)
                continue;
            std::vector<SearchAnswer> rows = ReadForm(form, *where);
            if (!rows.empty())
                return rows;
        }
        return {};
    } catch (const CException&) {
        return {}; // out of memory in the time value: no answer rather than a failed call
    }
}

std::vector<SearchAnswer> CQueryReader::ReadForm(std::u16string_view query, const Where& where) const
{
    char buffer[kMaxQueryLength];
    for (std::size_t i = 0; i < query.size(); ++i) {
        buffer[i] = Narrow(query[i]);
        if (buffer[i] == 0)
            return {};
    }
    const std::string_view text(buffer, query.size());

    if (AllDigits(text)) {
        // 9 to 11 digits of seconds, then 0, 3, 6 or 9 of a fraction: seconds, milliseconds,
        // microseconds, nanoseconds. "2011" is a year, not a timestamp; a longer count is
        // never made into one number, since 20 digits do not fit 64 bits.
        if (text.size() < 9 || text.size() > 20)
            return {};
        const std::size_t fractionDigits = (text.size() - 9) / 3 * 3;
        return ReadTimestamp(
            text.substr(0, text.size() - fractionDigits), text.substr(text.size() - fractionDigits), where);
    }
    const std::optional<DateTimeText> fields = ReadDateTimeText(text);
    if (!fields)
        return {};
    return fields->offset ? ReadInstant(*fields, where) : ReadLocal(*fields, where);
}

std::vector<SearchAnswer> CQueryReader::ReadNow(std::int64_t milliseconds, std::string_view zone) const
{
    if (milliseconds < 0)
        return {};
    try {
        const std::optional<Where> where = zone.empty() ? Session(std::nullopt) : Named(zone, std::nullopt);
        if (!where)
            return {};
        const std::int64_t seconds = milliseconds / 1000;
        std::optional<std::u16string> local = LocalText(seconds, *where->zone);
        if (!local)
            return {};
        return {
            {"s", Widen(std::to_string(seconds)), u"当前时间 → 时间戳"},
            {"ms", Widen(std::to_string(milliseconds)), u"当前时间 → 毫秒时间戳"},
            {"local", std::move(*local), u"当前时间 → " + where->local},
        };
    } catch (const CException&) {
        return {};
    }
}

std::vector<SearchAnswer> CQueryReader::ReadTimestamp(
    std::string_view seconds, std::string_view fraction, const Where& where) const
{
    const CTimeValue instant(Number(seconds));
    std::optional<std::u16string> local = LocalText(instant.GetSeconds(), *where.zone);
    if (!local)
        return {};
    const std::u16string fractionText = FractionText(fraction);
    const std::u16string read
        = std::u16string(TimestampName(fraction.size())) + u" " + Widen(seconds) + Widen(fraction) + u" → ";
    std::u16string iso = *local + fractionText + OffsetText(instant.GetUtcOffset(*where.zone));
    iso[10] = u'T';
    return {
        {"local", *local + fractionText,
            read + where.local + Distance(where.now, instant.GetSeconds(), fraction)},
        {"utc", instant.FormatUtcTime(*where.zone) + fractionText, read + u"UTC 时间"},
        {"iso", std::move(iso), read + where.iso},
    };
}

std::vector<SearchAnswer> CQueryReader::ReadLocal(const DateTimeText& fields, const Where& where) const
{
    std::optional<LocalTimeReading> reading;
    try {
        reading = ReadLocalTime(
            *where.zone, fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second);
    } catch (const COleException&) {
        return {}; // outside the span
    }

    // What was read, in the dialog's text form whatever form was typed.
    const std::u16string fraction = FractionText(fields.fraction);
    const std::u16string read = where.local + FieldsText(fields) + fraction + u" → ";
    std::u16string note;
    switch (reading->rule) {
    case LocalTimeRule::Once:
        break;
    case LocalTimeRule::Repeated:
        note = u"；此时刻出现两次，取后一次";
        break;
    case LocalTimeRule::Skipped:
        // One shift earlier: its own text says best what that is (02:30 read as 01:30).
        note = u"；时钟跳过了此时刻，按 " + reading->value.FormatTime(TIME_TEXT_FORMAT, *where.zone)
            + fraction + u" 计";
        break;
    }
    const std::int64_t seconds = reading->value.GetSeconds();
    return {
        {"s", Widen(std::to_string(seconds)), read + u"时间戳" + note},
        {"ms", MillisecondsText(seconds, fields.fraction), read + u"毫秒时间戳" + note},
    };
}

std::vector<SearchAnswer> CQueryReader::ReadInstant(const DateTimeText& fields, const Where& where) const
{
    // The instant's UTC time counted as POSIX counts it, and the instant the time value gives it:
    // where the clock counts leap seconds, that count plus those seconds.
    std::int64_t seconds = 0;
    try {
        seconds = CTimeValue::FromUtcSeconds(WallSeconds(fields) - *fields.offset, *where.zone).GetSeconds();
    } catch (const COleException&) {
        return {}; // outside the span
    }
    std::optional<std::u16string> local = LocalText(seconds, *where.zone);
    if (!local)
        return {};
    const std::u16string read = StatedFormName(fields) + u"→ ";
    return {
        {"s", Widen(std::to_string(seconds)), read + u"时间戳"},
        {"ms", MillisecondsText(seconds, fields.fraction), read + u"毫秒时间戳"},
        {"local", *local + FractionText(fields.fraction),
            read + where.local + Distance(where.now, seconds, fields.fraction)},
    };
}
