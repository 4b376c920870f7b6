// The search service's query reader on any query.
//
// Each input byte is one character of the query: below 0x80 itself, 0x80-0x89 the full-width
// digits, 0x8A the full-width dash, 0x8B the full-width colon, 0x8C the ideographic space, 0x8D a
// no-break space, 0x8E-0x93 年 月 日 时 分 秒, 0x94-0x99 the full-width ／ ． ＋ Ｔ Ｚ ，, 0x9A-0xB3
// the full-width capitals, anything else a CJK ideograph (so that the forms a Chinese input method
// types are reached). Whatever the query, an answer has a title and a description that names the
// zone (or one named at the query's end, in which a timestamp's local row is that zone's), and:
//  - a timestamp's title is the time value's text of the seconds its description names, then the
//    fraction digits; its UTC row is the C library's gmtime of them, its ISO 8601 row's offset
//    localtime_r's; that local text read back as a query gives an instant whose text is the same;
//    the digits named are the query's;
//  - a local time's title is the instant the time value gives, whose text is the local time read
//    (or, for a skipped time, the text the description says it was read as); the year, month,
//    day, hour, minute, second and fraction read are the query's numbers, in order;
//  - a date-time with its own offset names the offset the query ends with, and gives a timestamp
//    whose wall-clock time at that offset (by gmtime) has the query's numbers, and the query's day
//    name if any; its milliseconds and local time are of the same instant.
// The zone: ZOV_FUZZ_TZ when set, else America/New_York (a time shown twice and one skipped every year).

#include "search/QueryReader.h"
#include "search/ZoneLookup.h"
#include "time/TimeValue.h"
#include "time/Zone.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const char16_t* g_zone = u"America/New_York";

[[noreturn]] void Fault(const char* what, const std::u16string& query, const SearchAnswer& answer)
{
    const auto narrow = [](const std::u16string& text) {
        std::string out;
        for (const char16_t c : text)
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    };
    std::fprintf(stderr, "%s: query \"%s\", title \"%s\", description \"%s\"\n", what, narrow(query).c_str(),
        narrow(answer.title).c_str(), narrow(answer.description).c_str());
    std::abort();
}

char16_t Character(std::uint8_t byte)
{
    static constexpr char16_t kMarks[] = u"年月日时分秒／．＋ＴＺ，";
    if (byte < 0x80)
        return byte;
    if (byte <= 0x89)
        return static_cast<char16_t>(u'\uFF10' + (byte - 0x80));
    if (byte >= 0x8E && byte <= 0x99)
        return kMarks[byte - 0x8E];
    if (byte >= 0x9A && byte <= 0xB3)
        return static_cast<char16_t>(u'Ａ' + (byte - 0x9A));
    switch (byte) {
    case 0x8A:
        return u'\uFF0D';
    case 0x8B:
        return u'\uFF1A';
    case 0x8C:
        return u'\u3000';
    case 0x8D:
        return u'\u00A0';
    default:
        return static_cast<char16_t>(0x4E00 + byte);
    }
}

int DigitOf(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'\uFF10' && c <= u'\uFF19')
        return c - u'\uFF10';
    return -1;
}

bool AllDigits(std::u16string_view text)
{
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.empty();
}

std::int64_t Number(std::u16string_view digits)
{
    std::int64_t value = 0;
    for (const char16_t c : digits)
        value = value * 10 + (c - u'0');
    return value;
}

// A run of digits in the query (ASCII or full-width), as ASCII, and the character before it.
struct DigitRun {
    std::u16string digits;
    char16_t before;
};

std::vector<DigitRun> DigitRuns(std::u16string_view query)
{
    std::vector<DigitRun> runs;
    char16_t previous = 0;
    for (const char16_t c : query) {
        const int digit = DigitOf(c);
        if (digit >= 0) {
            if (previous == 0 || DigitOf(previous) < 0)
                runs.push_back({{}, previous});
            runs.back().digits += static_cast<char16_t>(u'0' + digit);
        }
        previous = c;
    }
    return runs;
}

std::u16string Widen(const std::string& text)
{
    return {text.begin(), text.end()};
}

// "2011-01-01 00:00:00" of a count of seconds taken as UTC, by the C library (glibc's gmtime counts
// the zone's leap seconds where its clock does, as right/UTC shows them).
std::u16string GmText(std::int64_t seconds)
{
    const std::time_t time = seconds;
    std::tm fields {};
    char text[32];
    if (::gmtime_r(&time, &fields) == nullptr
        || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields) == 0)
        return {};
    return Widen(text);
}

// The calendar time `offset` seconds east of UTC at an instant that is no leap second: its UTC
// time by gmtime, moved by the offset on a calendar of 86400-second days (a leap second between
// the two would otherwise move it a second more).
struct WallTime {
    std::u16string text; // "2011-01-01 08:00:00"
    unsigned weekday; // 0 for Sunday
};
WallTime WallAt(std::int64_t seconds, std::int64_t offset)
{
    using namespace std::chrono;
    const std::time_t time = seconds;
    std::tm fields {};
    if (::gmtime_r(&time, &fields) == nullptr)
        return {};
    const sys_days date = year_month_day(year(fields.tm_year + 1900), month(static_cast<unsigned>(fields.tm_mon + 1)),
        day(static_cast<unsigned>(fields.tm_mday)));
    const sys_seconds wall = date + hours(fields.tm_hour) + minutes(fields.tm_min) + std::chrono::seconds(fields.tm_sec)
        + std::chrono::seconds(offset);
    const sys_days wallDate = floor<days>(wall);
    const year_month_day ymd(wallDate);
    const hh_mm_ss clock(wall - wallDate);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return {Widen(text), weekday(wallDate).c_encoding()};
}

// "+08:00", "-04:00", "+05:45" (seconds where there are any): localtime_r's offset at an instant.
std::u16string HostOffsetText(std::int64_t seconds)
{
    const std::time_t time = seconds;
    std::tm fields {};
    if (::localtime_r(&time, &fields) == nullptr)
        return {};
    const long size = fields.tm_gmtoff < 0 ? -fields.tm_gmtoff : fields.tm_gmtoff;
    char text[16];
    if (size % 60 == 0)
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", fields.tm_gmtoff < 0 ? '-' : '+', size / 3600, size / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%c%02ld:%02ld:%02ld", fields.tm_gmtoff < 0 ? '-' : '+', size / 3600,
            size / 60 % 60, size % 60);
    return Widen(text);
}

// The query's digit runs are the numbers of a date-time written `wall` ("2011-01-01 08:00:00"),
// each field at the run `order` gives (-1: not written as digits), and a missing run reads as 0.
bool RunsAre(const std::vector<DigitRun>& runs, std::u16string_view wall, std::initializer_list<int> order)
{
    static constexpr std::size_t kAt[] = {0, 5, 8, 11, 14, 17};
    static constexpr std::size_t kLength[] = {4, 2, 2, 2, 2, 2};
    std::size_t field = 0;
    for (const int run : order) {
        const std::int64_t expected = Number(wall.substr(kAt[field], kLength[field]));
        ++field;
        if (run < 0)
            continue;
        const std::int64_t written
            = static_cast<std::size_t>(run) < runs.size() ? Number(runs[run].digits) : 0;
        if (written != expected)
            return false;
    }
    return true;
}

void CheckTimestamp(
    const CQueryReader& reader, const std::u16string& query, const std::vector<SearchAnswer>& answers)
{
    // "[毫秒|微秒|纳秒]时间戳 DIGITS → 本地时间（zone）"
    const SearchAnswer& answer = answers.front();
    const std::u16string& description = answer.description;
    std::size_t fractionDigits = 0;
    if (description.starts_with(u"毫秒"))
        fractionDigits = 3;
    else if (description.starts_with(u"微秒"))
        fractionDigits = 6;
    else if (description.starts_with(u"纳秒"))
        fractionDigits = 9;
    const std::size_t from = description.find(u' ') + 1;
    const std::u16string digits = description.substr(from, description.find(u' ', from) - from);
    const std::vector<DigitRun> runs = DigitRuns(query);
    if (!AllDigits(digits) || digits.size() < 9 + fractionDigits || digits.size() > 11 + fractionDigits
        || runs.size() != 1 || runs.front().digits != digits)
        Fault("a description that names no timestamp of the query", query, answer);
    const std::int64_t seconds = Number(digits.substr(0, digits.size() - fractionDigits));
    const std::u16string fraction
        = fractionDigits == 0 ? u"" : u"." + digits.substr(digits.size() - fractionDigits);
    const std::u16string text = answer.title.substr(0, 19);
    if (text != CTimeValue(seconds).FormatTime(TIME_TEXT_FORMAT) || answer.title != text + fraction)
        Fault("a title that is not the timestamp's local text", query, answer);
    if (answers.size() != 3 || answers[1].title != GmText(seconds) + fraction)
        Fault("a UTC row that is not the C library's", query, answers.back());
    // ISO 8601: the local text with a T, the fraction, and the offset localtime_r gives.
    const std::u16string& iso = answers[2].title;
    if (iso.substr(0, 10) != text.substr(0, 10) || iso[10] != u'T'
        || iso.substr(11, answer.title.size() - 11) != answer.title.substr(11)
        || iso.substr(answer.title.size()) != HostOffsetText(seconds))
        Fault("an ISO 8601 row that is not the local text with its offset", query, answers[2]);
    const std::vector<SearchAnswer> back = reader.Read(text);
    if (back.empty() || !AllDigits(back.front().title)
        || CTimeValue(Number(back.front().title)).FormatTime(TIME_TEXT_FORMAT) != text)
        Fault("a local text that does not read back as its instant", query, answer);
}

// The milliseconds row of an instant of `seconds` whose fraction was written `fraction` (no point):
// the count of thousandths, written as a number is (no zero in front).
bool MillisecondsAre(const SearchAnswer& row, std::int64_t seconds, const std::u16string& fraction)
{
    const std::int64_t milliseconds = seconds * 1000 + Number((fraction + u"000").substr(0, 3));
    return row.form == "ms" && row.title == Widen(std::to_string(milliseconds));
}

void CheckLocal(const std::u16string& query, const std::vector<SearchAnswer>& answers)
{
    // "本地时间（zone）YYYY-MM-DD HH:MM:SS[.fraction] → 时间戳[；...，按 YYYY-MM-DD HH:MM:SS[.fraction] 计]"
    const SearchAnswer& answer = answers.front();
    const std::u16string& description = answer.description;
    const std::size_t read = description.find(u'）') + 1;
    const std::u16string wall = description.substr(read, 19);
    std::u16string fraction;
    if (description[read + 19] == u'.')
        fraction = description.substr(read + 20, description.find(u' ', read + 19) - read - 20);
    std::u16string expected = wall;
    if (const std::size_t skipped = description.find(u"，按 "); skipped != std::u16string::npos)
        expected = description.substr(skipped + 3, 19);
    if (answer.title.size() > 11 || !AllDigits(answer.title)
        || CTimeValue(Number(answer.title)).FormatTime(TIME_TEXT_FORMAT) != expected)
        Fault("a timestamp whose text is not the local time read", query, answer);
    if (answers.size() != 2 || !MillisecondsAre(answers[1], Number(answer.title), fraction))
        Fault("milliseconds that are not the seconds' and the fraction's", query, answers.back());
    // Every local form writes its numbers in the order year, month, day, hour, minute, second.
    const std::vector<DigitRun> runs = DigitRuns(query);
    if (!RunsAre(runs, wall, {0, 1, 2, 3, 4, 5}) || (runs.size() > 6 ? runs[6].digits : u"") != fraction
        || runs.size() > 7)
        Fault("a local time read that is not the one written", query, answer);
}

void CheckStated(const std::u16string& query, const std::vector<SearchAnswer>& answers)
{
    // "FORM（+08:00）→ 时间戳" or "FORM（UTC）→ 时间戳"
    const SearchAnswer& answer = answers.front();
    const std::u16string& description = answer.description;
    const std::size_t open = description.find(u'（');
    const std::u16string form = description.substr(0, open);
    const std::u16string offsetText = description.substr(open + 1, description.find(u'）') - open - 1);
    std::int64_t offset = 0;
    if (offsetText != u"UTC") {
        if (offsetText.size() != 6 || (offsetText[0] != u'+' && offsetText[0] != u'-'))
            Fault("a description that names no offset", query, answer);
        offset = (Number(offsetText.substr(1, 2)) * 3600 + Number(offsetText.substr(4, 2)) * 60)
            * (offsetText[0] == u'-' ? -1 : 1);
        if (offset < -14 * 3600 || offset > 14 * 3600)
            Fault("an offset beyond 14 hours", query, answer);
    }
    const std::vector<DigitRun> runs = DigitRuns(query);
    if (offsetText != u"UTC") {
        // The offset the query ends with: "+0800", "+08:00" or "+08".
        const DigitRun& last = runs.back();
        const bool split
            = last.digits.size() == 2 && (last.before == u':' || last.before == u'：') && runs.size() > 1;
        const DigitRun& hours = split ? runs[runs.size() - 2] : last;
        const std::u16string written = hours.digits.substr(0, 2) + u":"
            + (split                          ? last.digits
                    : last.digits.size() == 4 ? last.digits.substr(2)
                                              : u"00");
        // "-00:00" is UTC, said as "+00:00".
        const bool west = (hours.before == u'-' || hours.before == u'－') && written != u"00:00";
        if (offsetText != (west ? u"-" : u"+") + written)
            Fault("an offset that is not the one written", query, answer);
    }
    if (answer.title.size() > 11 || !AllDigits(answer.title))
        Fault("a first row that is no timestamp", query, answer);
    const std::int64_t seconds = Number(answer.title);
    const WallTime at = WallAt(seconds, offset);
    const std::u16string& wall = at.text;
    // The numbers in the order each form writes them: ISO 8601 as the local forms; mail dates
    // "1 Jan 2011 08:00:00" and logs "01/Jan/2011:08:00:00" with the month's name.
    const bool iso = form == u"ISO 8601";
    if (!(iso ? RunsAre(runs, wall, {0, 1, 2, 3, 4}) : RunsAre(runs, wall, {1, -1, 0, 2, 3})))
        Fault("an instant whose time at the offset is not the one written", query, answer);
    // The seconds: the run after the minutes when a colon leads to it, else none.
    const std::size_t secondsRun = iso ? 5 : 4;
    const bool secondsWritten
        = runs.size() > secondsRun && (runs[secondsRun].before == u':' || runs[secondsRun].before == u'：');
    if (Number(wall.substr(17, 2)) != (secondsWritten ? Number(runs[secondsRun].digits) : 0))
        Fault("an instant whose seconds are not the ones written", query, answer);
    // A day's name, where written, is the date's own.
    static constexpr const char* kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    std::string start;
    for (std::size_t i = 0; i < 3 && i < query.size(); ++i) {
        char16_t c = query[i];
        if (c >= u'Ａ' && c <= u'Ｚ')
            c = static_cast<char16_t>(u'a' + (c - u'Ａ'));
        else if (c >= u'ａ' && c <= u'ｚ')
            c = static_cast<char16_t>(u'a' + (c - u'ａ'));
        else if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(u'a' + (c - u'A'));
        start += c < 0x80 ? static_cast<char>(c) : '?';
    }
    for (unsigned day = 0; day < 7; ++day) {
        if (start == kDays[day] && day != at.weekday)
            Fault("a day's name that is not the date's", query, answer);
    }
    // The milliseconds and the local time: the same instant, the same fraction.
    const std::u16string local = CTimeValue(seconds).FormatTime(TIME_TEXT_FORMAT);
    if (answers.size() != 3 || local.empty() || answers[2].title.substr(0, 19) != local
        || (answers[2].title.size() > 19 && answers[2].title[19] != u'.'))
        Fault("a local time that is not the instant's", query, answers.back());
    const std::u16string fraction = answers[2].title.size() > 19 ? answers[2].title.substr(20) : u"";
    if (!MillisecondsAre(answers[1], seconds, fraction))
        Fault("milliseconds that are not the instant's", query, answers[1]);
}

// An answer in a zone named after the form ("1293811200 纽约"): the zone is one whose name ends the
// query after a space, the answer names its tz name, and a timestamp's local row is that zone's
// text of the seconds it names, its UTC row the C library's gmtime of them.
void CheckNamedZone(const std::u16string& query, const std::vector<SearchAnswer>& answers)
{
    // Spaces as the reader takes them; the query without those around it.
    const auto space = [](char16_t c) {
        return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00A0' || c == u'\u3000';
    };
    std::u16string_view trimmed = query;
    while (!trimmed.empty() && space(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && space(trimmed.back()))
        trimmed.remove_suffix(1);
    std::unique_ptr<CZone> zone;
    std::string id;
    for (std::size_t at = trimmed.size(); at-- > 0 && zone == nullptr;) {
        if (!space(trimmed[at]))
            continue;
        const std::u16string name(trimmed.substr(at + 1));
        if (const std::optional<NamedZone> named = LookUpZone(name))
            id = named->id;
        else if (name.find(u'/') != std::u16string::npos
            && name.find_first_not_of(u"/_-+0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                == std::u16string::npos)
            id = std::string(name.begin(), name.end());
        if (!id.empty())
            zone = CZone::Load(id);
    }
    if (zone == nullptr)
        Fault(
            "an answer that names neither the zone nor one named at the query's end", query, answers.back());
    const std::u16string tzName(id.begin(), id.end());
    if (answers.back().description.find(tzName) == std::u16string::npos)
        Fault("an answer that does not name the zone named", query, answers.back());
    const SearchAnswer& answer = answers.front();
    if (answer.form != "local")
        return;
    const std::size_t from = answer.description.find(u' ') + 1;
    const std::u16string digits = answer.description.substr(from, answer.description.find(u' ', from) - from);
    if (!AllDigits(digits) || digits.size() < 9)
        Fault("a description that names no timestamp", query, answer);
    const std::size_t fractionDigits = (digits.size() - 9) / 3 * 3;
    const std::int64_t seconds = Number(digits.substr(0, digits.size() - fractionDigits));
    if (answer.title.substr(0, 19) != CTimeValue(seconds).FormatTime(TIME_TEXT_FORMAT, *zone))
        Fault("a title that is not the zone's local text of the timestamp", query, answer);
    // Where the zone's clock counts leap seconds its UTC row counts them too.
    if (id.rfind("right/", 0) != 0
        && (answers.size() != 3 || answers[1].title.substr(0, 19) != GmText(seconds)))
        Fault("a UTC row that is not the C library's", query, answers[1]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* zone = std::getenv("ZOV_FUZZ_TZ"); zone != nullptr && *zone != '\0') {
        static std::u16string name(zone, zone + std::char_traits<char>::length(zone));
        g_zone = name.c_str();
        ::setenv("TZ", zone, 1);
    } else {
        ::setenv("TZ", "America/New_York", 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CQueryReader reader(g_zone);
    std::u16string query;
    for (std::size_t i = 0; i < size; ++i)
        query += Character(data[i]);

    const std::vector<SearchAnswer> answers = reader.Read(query);
    if (answers.empty())
        return 0;
    const SearchAnswer& answer = answers.front();
    for (const SearchAnswer& row : answers) {
        if (row.title.empty() || row.description.empty())
            Fault("a row without a title or a description", query, row);
    }
    // An answer in the session's zone calls a local time "本地时间（zone）" in one of its rows; one in a
    // zone named calls it by the zone's own name, even where that zone is the session's.
    const std::u16string sessionLocal = std::u16string(u"本地时间（") + g_zone + u"）";
    if (std::none_of(answers.begin(), answers.end(),
            [&](const SearchAnswer& row) { return row.description.find(sessionLocal) != std::u16string::npos; })) {
        CheckNamedZone(query, answers);
        return 0;
    }

    if (answer.form == "local")
        CheckTimestamp(reader, query, answers);
    else if (answer.description.starts_with(u"本地时间"))
        CheckLocal(query, answers);
    else
        CheckStated(query, answers);
    return 0;
}
