// Tests of the search service's query reader, and of how it names the zone.
//
// The time value loads the zone once per process: tests/CMakeLists.txt runs this program once per
// zone, TZ set, with a filter selecting that zone's rows ("<Zone>/*"). Rows of a zone skip
// themselves in a process started with another TZ.

#include "search/QueryReader.h"
#include "search/ZoneName.h"
#include "tests/support/Prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A query and the first row of its answer. The views and pointers refer to string literals, so
// rows can be copied freely and the tables can be constexpr.
struct Row {
    // Becomes part of the test's name through TestName, so two rows of one table must still differ
    // after every character other than a letter or digit has turned into an underscore.
    const char* name;
    // The text as typed, before anything is trimmed or folded: some rows carry tabs, line ends,
    // ideographic spaces or full-width digits on purpose.
    std::u16string_view query;
    // Both empty: no answer.
    std::u16string_view title;
    // Shows how the query was understood: the unit chosen for a timestamp, or the date-time in its
    // normal form. "2011/1/1 8:00" appears here as 2011-01-01 08:00:00, so a misread field is
    // visible even where the number would be hard to judge.
    std::u16string_view description;
};

// A row, and the zone it is read in: given as TZ to the process, and named so by the descriptions.
struct ZoneRow {
    // Serves twice: it is compared with the TZ of the process, and it is the name the reader is
    // given to put into its descriptions.
    const char* zone;
    Row row;
};

// googletest finds this overload by the type of its argument and uses it in failure messages,
// which then give the row's name instead of a dump of the object's bytes.
void PrintTo(const ZoneRow& row, std::ostream* out)
{
    *out << row.row.name;
}

// The array's length is deduced, so a row added to a table is tested without a count to keep up to
// date. The zone is attached here and need not be repeated in each row.
template <std::size_t N> std::vector<ZoneRow> InZone(const char* zone, const Row (&rows)[N])
{
    std::vector<ZoneRow> result;
    for (const Row& row : rows)
        result.push_back({zone, row});
    return result;
}

// "shown twice: the later" -> "shown_twice__the_later"
std::string TestName(std::string name)
{
    for (char& c : name) {
        // isalnum is undefined for negative values, and the bytes of a Chinese character are
        // negative where char is signed, hence the cast. Each such byte becomes an underscore of
        // its own: "24时" is five bytes in UTF-8 and turns into "24___".
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

std::string RowName(const testing::TestParamInfo<ZoneRow>& info)
{
    return TestName(info.param.row.name);
}

// Adds nothing to the base class; it exists so that the three tables of first rows can be
// instantiated under one test suite name.
class QueryReaderTest : public testing::TestWithParam<ZoneRow> { };

// Looks at the first answer only, which keeps the tables short enough to cover many spellings.
// Number and order of the further answers are the matter of EveryRow.
TEST_P(QueryReaderTest, Reads)
{
    // Bound by reference, so nothing is copied. The names zone and row stand for the members of
    // the ZoneRow that this run was given.
    const auto& [zone, row] = GetParam();
    // Placed before the reader is made, because the conversion follows the zone the process was
    // started in. In any other process the expected numbers would be wrong by the difference
    // between the zones.
    ZOV_REQUIRE_TZ(zone);
    // Widens the name one character at a time, which is right for zone names because they are
    // plain ASCII. The same construction would spoil a name with characters beyond it.
    const CQueryReader reader(std::u16string(zone, zone + std::char_traits<char>::length(zone)));
    const std::vector<SearchAnswer> answers = reader.Read(row.query);
    if (row.title.empty()) {
        // The message after << is evaluated only when the expectation fails, that is, when there
        // is at least one answer. front() is therefore not called on an empty vector.
        EXPECT_TRUE(answers.empty()) << "answered " << testing::PrintToString(answers.front().title);
        // Needed because the check that follows demands an answer, which a row with an empty title
        // must not have.
        return;
    }
    // The first row is the one the dialog would show; AllRows below has the others.
    ASSERT_FALSE(answers.empty());
    // For "1293811200" in Shanghai: 1293840000 is midnight UTC of 2011-01-01, the query is 28800
    // seconds or 8 hours less, so it is 16:00 UTC of the day before and midnight local time, the
    // title the row expects.
    EXPECT_EQ(answers.front().title, row.title);
    EXPECT_EQ(answers.front().description, row.description);
}

// --- Asia/Shanghai: 8 hours east of UTC, no daylight-saving time -----------------------------------

constexpr Row kShanghaiRows[] = {
    {"seconds", u"1293811200", u"2011-01-01 00:00:00", u"时间戳 1293811200 → 本地时间（Asia/Shanghai）"},
    {"nine digits are seconds", u"100000000", u"1973-03-03 17:46:40",
        u"时间戳 100000000 → 本地时间（Asia/Shanghai）"},
    {"leading zeros count as digits", u"000000000", u"1970-01-01 08:00:00",
        u"时间戳 000000000 → 本地时间（Asia/Shanghai）"},
    {"milliseconds", u"1293811200123", u"2011-01-01 00:00:00.123",
        u"毫秒时间戳 1293811200123 → 本地时间（Asia/Shanghai）"},
    {"twelve digits are milliseconds, fraction zero-padded", u"100000000007", u"1973-03-03 17:46:40.007",
        u"毫秒时间戳 100000000007 → 本地时间（Asia/Shanghai）"},
    {"local date-time", u"2011-01-01 00:00:00", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"date alone means midnight", u"2011-01-01", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"29 February of a leap year", u"2012-02-29", u"1330444800",
        u"本地时间（Asia/Shanghai）2012-02-29 00:00:00 → 时间戳"},
    {"spaces around and between are dropped", u" \t2011-01-01   00:00:00 \n", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"full-width seconds", u"\u3000１２９３８１１２００\u3000", u"2011-01-01 00:00:00",
        u"时间戳 1293811200 → 本地时间（Asia/Shanghai）"},
    {"full-width date-time", u"２０１１－０１－０１\u3000００：００：００", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},

    // The span: instant 0 onwards, local time up to 3001-01-01 07:59:59.
    {"first instant", u"1970-01-01 08:00:00", u"0", u"本地时间（Asia/Shanghai）1970-01-01 08:00:00 → 时间戳"},
    {"a second before the first instant", u"1970-01-01 07:59:59", u"", u""},
    {"midnight of 1970 is before it here", u"1970-01-01", u"", u""},
    {"last local time", u"3001-01-01 07:59:59", u"32535215999",
        u"本地时间（Asia/Shanghai）3001-01-01 07:59:59 → 时间戳"},
    {"past the last local time", u"3001-01-01 08:00:00", u"", u""},
    {"seconds of the last local time", u"32535215999", u"3001-01-01 07:59:59",
        u"时间戳 32535215999 → 本地时间（Asia/Shanghai）"},
    {"seconds whose local time is past the span", u"32535216000", u"", u""},
    {"milliseconds of the last local time", u"32535215999999", u"3001-01-01 07:59:59.999",
        u"毫秒时间戳 32535215999999 → 本地时间（Asia/Shanghai）"},
    {"milliseconds past it", u"32535216000000", u"", u""},
    {"eleven nines", u"99999999999", u"", u""},
    {"year before 1900", u"1899-12-31", u"", u""},

    // Silent: not a form, or no such date.
    {"empty", u"", u"", u""},
    {"spaces only", u" \u3000 ", u"", u""},
    {"a year", u"2011", u"", u""},
    {"eight digits", u"12345678", u"", u""},
    {"sixty-four digits", u"1293811200129381120012938112001293811200129381120012938112001293", u"", u""},
    {"a sign", u"-1293811200", u"", u""},
    {"a plus sign", u"+1293811200", u"", u""},
    {"a unit", u"1293811200s", u"", u""},
    {"digits split by a space", u"12938 11200", u"", u""},
    {"a word", u"zov-oziror", u"", u""},
    {"30 February", u"2011-02-30", u"", u""},
    {"29 February of a common year", u"2011-02-29", u"", u""},
    {"31 April", u"2011-04-31 12:00:00", u"", u""},
    {"month 13", u"2011-13-01", u"", u""},
    {"month 0", u"2011-00-10", u"", u""},
    {"day 0", u"2011-01-00", u"", u""},
    {"hour 24", u"2011-01-01 24:00:00", u"", u""},
    {"minute 60", u"2011-01-01 23:60:00", u"", u""},
    {"second 60", u"2011-01-01 23:59:60", u"", u""},
    {"one-digit month", u"2011-1-01", u"", u""},
    {"a date and something else", u"2011-01-01 x", u"", u""},
    {"time alone", u"00:00:00", u"", u""},
    {"long query", u"1293811200                                                             1", u"", u""},

    // Micro- and nanoseconds: seconds and fraction digits, never one count (20 digits pass 2^63).
    {"fifteen digits are microseconds", u"100000000000000", u"1973-03-03 17:46:40.000000",
        u"微秒时间戳 100000000000000 → 本地时间（Asia/Shanghai）"},
    {"microseconds", u"1293811200123456", u"2011-01-01 00:00:00.123456",
        u"微秒时间戳 1293811200123456 → 本地时间（Asia/Shanghai）"},
    {"seventeen digits are microseconds", u"32535215999999999", u"3001-01-01 07:59:59.999999",
        u"微秒时间戳 32535215999999999 → 本地时间（Asia/Shanghai）"},
    {"eighteen digits are nanoseconds", u"100000000000000007", u"1973-03-03 17:46:40.000000007",
        u"纳秒时间戳 100000000000000007 → 本地时间（Asia/Shanghai）"},
    {"nanoseconds", u"1293811200123456789", u"2011-01-01 00:00:00.123456789",
        u"纳秒时间戳 1293811200123456789 → 本地时间（Asia/Shanghai）"},
    {"twenty digits: nanoseconds beyond 64 bits", u"32535215999999999999", u"3001-01-01 07:59:59.999999999",
        u"纳秒时间戳 32535215999999999999 → 本地时间（Asia/Shanghai）"},
    {"nanoseconds past the span", u"32535216000000000000", u"", u""},
    {"twenty-one digits", u"129381120012345678901", u"", u""},
    {"full-width microseconds", u"１２９３８１１２００１２３４５６", u"2011-01-01 00:00:00.123456",
        u"微秒时间戳 1293811200123456 → 本地时间（Asia/Shanghai）"},

    // A date-time with its own offset names an instant: the timestamp first.
    {"ISO 8601 in UTC", u"2011-01-01T00:00:00Z", u"1293840000", u"ISO 8601（UTC）→ 时间戳"},
    {"ISO 8601 with its offset", u"2011-01-01T08:00:00+08:00", u"1293840000", u"ISO 8601（+08:00）→ 时间戳"},
    {"ISO 8601 with a space, a fraction, an offset without its colon", u"2011-01-01 08:00:00.123+0800",
        u"1293840000", u"ISO 8601（+08:00）→ 时间戳"},
    {"offset in hours, time without seconds", u"2011-01-01T08:00+08", u"1293840000",
        u"ISO 8601（+08:00）→ 时间戳"},
    {"offset west of UTC", u"2010-12-31T19:00:00-05:00", u"1293840000", u"ISO 8601（-05:00）→ 时间戳"},
    {"UTC after a space", u"2011-01-01 00:00:00 UTC", u"1293840000", u"ISO 8601（UTC）→ 时间戳"},
    {"GMT after the time", u"2011-01-01 00:00:00GMT", u"1293840000", u"ISO 8601（UTC）→ 时间戳"},
    {"lower-case t and z", u"2011-01-01t00:00:00z", u"1293840000", u"ISO 8601（UTC）→ 时间戳"},
    {"full-width T and plus", u"２０１１－０１－０１Ｔ０８：００：００＋０８：００", u"1293840000",
        u"ISO 8601（+08:00）→ 时间戳"},
    {"full-width Z", u"２０１１－０１－０１Ｔ００：００：００Ｚ", u"1293840000", u"ISO 8601（UTC）→ 时间戳"},
    {"nine fraction digits", u"2011-01-01T00:00:00.123456789Z", u"1293840000", u"ISO 8601（UTC）→ 时间戳"},
    {"the furthest offset east", u"2011-01-01T14:00:00+14:00", u"1293840000", u"ISO 8601（+14:00）→ 时间戳"},
    {"the furthest offset west", u"2010-12-31T10:00:00-14:00", u"1293840000", u"ISO 8601（-14:00）→ 时间戳"},
    {"the first instant, stated", u"1970-01-01T00:00:00Z", u"0", u"ISO 8601（UTC）→ 时间戳"},
    {"a second before it", u"1969-12-31T23:59:59Z", u"", u""},
    {"the last local time, stated", u"3001-01-01T07:59:59+08:00", u"32535215999",
        u"ISO 8601（+08:00）→ 时间戳"},
    {"an instant whose local time is past the span", u"3001-01-01T00:00:00Z", u"", u""},
    {"beyond plus 14:00", u"2011-01-01T14:01:00+14:01", u"", u""},
    {"beyond minus 14:00", u"2010-12-31T09:00:00-15:00", u"", u""},
    {"offset minute 60", u"2011-01-01T08:00:00+07:60", u"", u""},
    {"hour 24 with an offset", u"2011-01-01T24:00:00Z", u"", u""},
    {"a leap second", u"2016-12-31T23:59:60Z", u"", u""},
    {"29 February of a common year, stated", u"2011-02-29T00:00:00Z", u"", u""},
    {"an offset on a date alone", u"2011-01-01+08:00", u"", u""},
    {"ten fraction digits", u"2011-01-01T00:00:00.1234567890Z", u"", u""},
    {"a US zone's name", u"2011-01-01 00:00:00 EST", u"", u""},
    // Each key while "2011-01-01T08:00:00+08:00" is typed, where the text is not yet what it
    // will be: no guess.
    {"typing: T", u"2011-01-01T", u"", u""},
    {"typing: hour", u"2011-01-01T0", u"", u""},
    {"typing: hour and colon", u"2011-01-01T08:", u"", u""},
    {"typing: one digit of the minutes", u"2011-01-01T08:0", u"", u""},
    {"typing: one digit of the seconds", u"2011-01-01T08:00:0", u"", u""},
    {"typing: the point", u"2011-01-01T08:00:00.", u"", u""},
    {"typing: the sign", u"2011-01-01T08:00:00+", u"", u""},
    {"typing: one digit of the offset", u"2011-01-01T08:00:00+0", u"", u""},
    {"typing: the offset's colon", u"2011-01-01T08:00:00+08:", u"", u""},
    {"typing: one digit of the offset's minutes", u"2011-01-01T08:00:00+08:0", u"", u""},
    {"typing: three digits of offset", u"2011-01-01 08:00:00+080", u"", u""},
    {"typing: G of GMT", u"2011-01-01 00:00:00 G", u"", u""},
    {"typing: GM of GMT", u"2011-01-01 00:00:00 GM", u"", u""},

    // Local date-times in other forms: as the dialog's.
    {"no seconds", u"2011-01-01 00:00", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"T between date and time", u"2011-01-01T00:00:00", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"a fraction is kept", u"2011-01-01 08:00:00.5", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00.5 → 时间戳"},
    {"one-digit hour", u"2011-01-01 8:00", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"slashes", u"2011/01/01", u"1293811200", u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"slashes and a time", u"2011/01/01 08:00:00", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"slashes, one-digit month, day and hour", u"2011/1/1 8:00", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"slashes, a two-digit day after a bare month", u"2011/1/15", u"1295020800",
        u"本地时间（Asia/Shanghai）2011-01-15 00:00:00 → 时间戳"},
    {"dots", u"2011.01.01", u"1293811200", u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"dots, the last second of the day with a fraction", u"2011.1.1 23:59:59.999", u"1293897599",
        u"本地时间（Asia/Shanghai）2011-01-01 23:59:59.999 → 时间戳"},
    {"full-width slashes", u"２０１１／０１／０１", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"full-width dots and time", u"２０１１．１．１\u3000８：００", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"Chinese date", u"2011年1月1日", u"1293811200",
        u"本地时间（Asia/Shanghai）2011-01-01 00:00:00 → 时间戳"},
    {"Chinese date, time with colons", u"2011年1月1日 8:00", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"Chinese date and time, padded", u"2011年01月01日 08时00分00秒", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"Chinese hour and minute, no space", u"2011年1月1日8时30分", u"1293841800",
        u"本地时间（Asia/Shanghai）2011-01-01 08:30:00 → 时间戳"},
    {"Chinese hour alone", u"2011年1月1日 8时", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"full-width Chinese", u"２０１１年１月１日\u3000８：００", u"1293840000",
        u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
    {"ambiguous day and month", u"01/02/2011", u"", u""},
    {"two-digit year", u"11/01/01 08:00", u"", u""},
    {"typing: a padded month and one digit of the day", u"2011/01/1", u"", u""},
    {"typing: an hour without minutes", u"2011/1/1 8", u"", u""},
    {"typing: one digit of the minutes after slashes", u"2011/1/1 8:0", u"", u""},
    {"typing: Chinese day without its mark", u"2011年1月1", u"", u""},
    {"typing: Chinese minutes without their mark", u"2011年1月1日 8时30", u"", u""},
    {"mixed separators", u"2011/01-01", u"", u""},
    {"T after slashes", u"2011/01/01T08:00:00", u"", u""},
    {"an offset after slashes", u"2011/01/01 08:00:00 +0800", u"", u""},
    {"hour 24 after slashes", u"2011/1/1 24:00", u"", u""},
    {"24:00 in Chinese", u"2011年1月1日 24:00", u"", u""},
    {"24时", u"2011年1月1日 24时", u"", u""},
    {"minute 60 in Chinese", u"2011年1月1日 8时60分", u"", u""},
    {"30 February in Chinese", u"2011年2月30日", u"", u""},
    {"31 April with dots", u"2011.4.31", u"", u""},

    // Mail, HTTP and access-log dates: English names, their own offset.
    {"HTTP date", u"Sat, 01 Jan 2011 00:00:00 GMT", u"1293840000", u"RFC 2822（UTC）→ 时间戳"},
    {"mail date", u"Sat, 1 Jan 2011 08:00:00 +0800", u"1293840000", u"RFC 2822（+08:00）→ 时间戳"},
    {"mail date without the day's name or seconds", u"01 Jan 2011 00:00 +0000", u"1293840000",
        u"RFC 2822（+00:00）→ 时间戳"},
    {"names in any case", u"SAT, 01 JAN 2011 00:00:00 gmt", u"1293840000", u"RFC 2822（UTC）→ 时间戳"},
    {"full-width mail date",
        u"Ｓａｔ，\u3000１\u3000Ｊａｎ\u3000２０１１\u3000０８：００：００\u3000＋０８００", u"1293840000",
        u"RFC 2822（+08:00）→ 时间戳"},
    {"access log", u"01/Jan/2011:08:00:00 +0800", u"1293840000", u"访问日志（+08:00）→ 时间戳"},
    {"a day's name that is not the date's", u"Fri, 01 Jan 2011 00:00:00 GMT", u"", u""},
    {"mail date without a zone", u"Sat, 01 Jan 2011 00:00:00", u"", u""},
    {"mail date without a time", u"Sat, 01 Jan 2011", u"", u""},
    {"a day's name without its comma", u"Sat 01 Jan 2011 00:00:00 GMT", u"", u""},
    {"a US zone's name in a mail date", u"Sat, 01 Jan 2011 00:00:00 CST", u"", u""},
    {"no such month", u"Sat, 01 Foo 2011 00:00:00 GMT", u"", u""},
    {"31 June in a mail date", u"31 Jun 2011 00:00:00 GMT", u"", u""},
    {"typing: a mail date's offset in hours", u"Sat, 01 Jan 2011 05:30:00 +05", u"", u""},
    {"typing: an access log's offset in hours", u"01/Jan/2011:05:30:00 +05", u"", u""},
    {"access log without its zone", u"01/Jan/2011:08:00:00", u"", u""},
    {"access log, one-digit day", u"1/Jan/2011:08:00:00 +0800", u"", u""},

    // Text around a date is not a date.
    {"a word before a date", u"deadline 2011-01-01", u"", u""},
    {"a word after a date", u"2011-01-01 deadline", u"", u""},
    {"a comma after an instant", u"2011-01-01T08:00:00Z,", u"", u""},
    {"brackets around a date", u"(2011-01-01)", u"", u""},
    {"a word that starts like a day", u"Saturday, 01 Jan 2011 00:00:00 GMT", u"", u""},
};
// The first argument opens the full test name, as in Shanghai/QueryReaderTest.Reads/seconds. The
// filter that picks a zone's rows goes by this part, so renaming it means changing the filter as
// well. The table fixes the unit by the number of digits: 9 to 11 are seconds, 12 to 14
// milliseconds, 15 to 17 microseconds and 18 to 20 nanoseconds; 8 or 21 digits give no answer.
INSTANTIATE_TEST_SUITE_P(
    Shanghai, QueryReaderTest, testing::ValuesIn(InZone("Asia/Shanghai", kShanghaiRows)), RowName);

// --- America/New_York: 5 hours west, clock forward 2011-03-13 02:00, back 2011-11-06 02:00 ---------

constexpr Row kNewYorkRows[] = {
    {"shown once", u"2011-07-01 12:00:00", u"1309536000",
        u"本地时间（America/New_York）2011-07-01 12:00:00 → 时间戳"},
    {"shown twice: the later", u"2011-11-06 01:30:00", u"1320561000",
        u"本地时间（America/New_York）2011-11-06 01:30:00 → 时间戳；此时刻出现两次，取后一次"},
    {"skipped: one shift earlier", u"2011-03-13 02:30:00", u"1299997800",
        u"本地时间（America/New_York）2011-03-13 02:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-13 01:30:00 "
        u"计"},
    {"seconds in daylight-saving time", u"1300003200", u"2011-03-13 04:00:00",
        u"时间戳 1300003200 → 本地时间（America/New_York）"},
    // West of UTC the span starts on 1969-12-31 and the instant bounds its end.
    {"first instant in 1969", u"1969-12-31 19:00:00", u"0",
        u"本地时间（America/New_York）1969-12-31 19:00:00 → 时间戳"},
    {"before the first instant", u"1969-12-31 18:59:59", u"", u""},
    {"last instant", u"3001-01-01 02:59:59", u"32535244799",
        u"本地时间（America/New_York）3001-01-01 02:59:59 → 时间戳"},
    {"past the last instant", u"3001-01-01 03:00:00", u"", u""},
    {"seconds of the last instant", u"32535244799", u"3001-01-01 02:59:59",
        u"时间戳 32535244799 → 本地时间（America/New_York）"},
    {"seconds past it", u"32535244800", u"", u""},
    {"milliseconds of the last instant", u"32535244799999", u"3001-01-01 02:59:59.999",
        u"毫秒时间戳 32535244799999 → 本地时间（America/New_York）"},
    {"milliseconds past it", u"32535244800000", u"", u""},
    // A stated offset picks one pass of a repeated time; the other forms read by the rules.
    {"offset picks the first pass of a repeated time", u"2011-11-06T01:30:00-04:00", u"1320557400",
        u"ISO 8601（-04:00）→ 时间戳"},
    {"Chinese form, skipped", u"2011年3月13日 2:30", u"1299997800",
        u"本地时间（America/New_York）2011-03-13 02:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-13 01:30:00 "
        u"计"},
    {"slashes, repeated", u"2011/11/6 1:30", u"1320561000",
        u"本地时间（America/New_York）2011-11-06 01:30:00 → 时间戳；此时刻出现两次，取后一次"},
    {"T, skipped, the fraction kept in the note", u"2011-03-13T02:30:00.25", u"1299997800",
        u"本地时间（America/New_York）2011-03-13 02:30:00.25 → 时间戳；时钟跳过了此时刻，按 2011-03-13 "
        u"01:30:00.25 计"},
    {"HTTP date in the skipped hour's UTC", u"Sun, 13 Mar 2011 07:30:00 GMT", u"1300001400",
        u"RFC 2822（UTC）→ 时间戳"},
    {"microseconds in daylight-saving time", u"1300003200000001", u"2011-03-13 04:00:00.000001",
        u"微秒时间戳 1300003200000001 → 本地时间（America/New_York）"},
};
// The span has two ends, and here the other one applies. 32535244799 is 3001-01-01 07:59:59 UTC,
// the last instant, at 02:59:59 local time. In Shanghai the local time reaches 07:59:59 first,
// 28800 seconds earlier, at 32535215999. The repeated 01:30 of 6 November is 1320557400 in its
// first pass and 1320561000 in its second, one hour later. The skipped 02:30 of 13 March is read
// as 01:30, which gives 1299997800.
INSTANTIATE_TEST_SUITE_P(
    NewYork, QueryReaderTest, testing::ValuesIn(InZone("America/New_York", kNewYorkRows)), RowName);

// --- Europe/Dublin: tz data marks winter time as daylight-saving time with a negative shift -------

constexpr Row kDublinRows[] = {
    {"shown once", u"2011-07-01 12:00:00", u"1309518000",
        u"本地时间（Europe/Dublin）2011-07-01 12:00:00 → 时间戳"},
    {"shown twice: the later", u"2011-10-30 01:30:00", u"1319938200",
        u"本地时间（Europe/Dublin）2011-10-30 01:30:00 → 时间戳；此时刻出现两次，取后一次"},
    {"skipped: one shift earlier", u"2011-03-27 01:30:00", u"1301185800",
        u"本地时间（Europe/Dublin）2011-03-27 01:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-27 00:30:00 "
        u"计"},
    {"full-width skipped time", u"２０１１－０３－２７　０１：３０：００", u"1301185800",
        u"本地时间（Europe/Dublin）2011-03-27 01:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-27 00:30:00 "
        u"计"},
    {"seconds in winter", u"1293811200", u"2010-12-31 16:00:00",
        u"时间戳 1293811200 → 本地时间（Europe/Dublin）"},
    {"ISO 8601 in Irish summer time", u"2011-07-01T12:00:00+01:00", u"1309518000",
        u"ISO 8601（+01:00）→ 时间戳"},
    {"T, skipped", u"2011-03-27T01:30:00", u"1301185800",
        u"本地时间（Europe/Dublin）2011-03-27 01:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-27 00:30:00 "
        u"计"},
    {"Chinese form, repeated", u"2011年10月30日 1:30", u"1319938200",
        u"本地时间（Europe/Dublin）2011-10-30 01:30:00 → 时间戳；此时刻出现两次，取后一次"},
    {"access log at the repeated hour's second pass", u"30/Oct/2011:01:30:00 +0000", u"1319938200",
        u"访问日志（+00:00）→ 时间戳"},
    {"nanoseconds in summer", u"1309518000000000001", u"2011-07-01 12:00:00.000000001",
        u"纳秒时间戳 1309518000000000001 → 本地时间（Europe/Dublin）"},
};
// This zone guards against taking the daylight-saving flag to mean an hour forward. The rows want
// the same rules as for New York: the repeated 01:30 of 30 October is the later one, 1319938200,
// which is 01:30 UTC, and the skipped 01:30 of 27 March counts as 00:30, which is 1301185800.
INSTANTIATE_TEST_SUITE_P(
    Dublin, QueryReaderTest, testing::ValuesIn(InZone("Europe/Dublin", kDublinRows)), RowName);

// --- Every row of an answer, in the forms people paste -----------------------------------------

struct RowsCase {
    // Must be unique among the cases of its zone once TestName has changed it, because googletest
    // does not accept two parameters of the same name in one instantiation.
    const char* name;
    // Decides which of the four instantiations below picks the case up. A case with any other zone
    // would compile but run nowhere until an instantiation for that zone is added.
    const char* zone;
    std::u16string_view query;
    // The complete answer in its order. It is compared as one vector, so a row too many, a row too
    // few or two rows exchanged fail the test as much as a wrong text does.
    std::vector<SearchAnswer> answers;
};

// Without this overload a failure would print the case as raw bytes; the name leads straight to
// the entry in the table.
void PrintTo(const RowsCase& row, std::ostream* out)
{
    *out << row.name;
}

// The kind of query decides the rows. A timestamp gives local time, UTC and ISO 8601; a local
// date-time gives seconds and milliseconds; a date with its own offset gives seconds, milliseconds
// and local time. Milliseconds come from the first three digits of the fraction, filled up with
// zeros and not rounded: .5 gives 500, .0071 gives 7 and .9999 gives 999. The texts repeat the
// fraction with the digits that were typed.
const std::vector<RowsCase> kRowsCases = {
    {"seconds: local, UTC, ISO 8601", "Asia/Shanghai", u"1293811200",
        {
            {"local", u"2011-01-01 00:00:00", u"时间戳 1293811200 → 本地时间（Asia/Shanghai）"},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2011-01-01T00:00:00+08:00", u"时间戳 1293811200 → ISO 8601（Asia/Shanghai）"},
        }},
    {"milliseconds keep their fraction in every form", "Asia/Shanghai", u"1293811200007",
        {
            {"local", u"2011-01-01 00:00:00.007", u"毫秒时间戳 1293811200007 → 本地时间（Asia/Shanghai）"},
            {"utc", u"2010-12-31 16:00:00.007", u"毫秒时间戳 1293811200007 → UTC 时间"},
            {"iso", u"2011-01-01T00:00:00.007+08:00",
                u"毫秒时间戳 1293811200007 → ISO 8601（Asia/Shanghai）"},
        }},
    {"date-time: seconds, milliseconds", "Asia/Shanghai", u"2011-01-01 08:00:00",
        {
            {"s", u"1293840000", u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 时间戳"},
            {"ms", u"1293840000000", u"本地时间（Asia/Shanghai）2011-01-01 08:00:00 → 毫秒时间戳"},
        }},
    {"first instant: UTC is the epoch", "Asia/Shanghai", u"000000000",
        {
            {"local", u"1970-01-01 08:00:00", u"时间戳 000000000 → 本地时间（Asia/Shanghai）"},
            {"utc", u"1970-01-01 00:00:00", u"时间戳 000000000 → UTC 时间"},
            {"iso", u"1970-01-01T08:00:00+08:00", u"时间戳 000000000 → ISO 8601（Asia/Shanghai）"},
        }},
    {"summer time: offset -04:00", "America/New_York", u"1309536000",
        {
            {"local", u"2011-07-01 12:00:00", u"时间戳 1309536000 → 本地时间（America/New_York）"},
            {"utc", u"2011-07-01 16:00:00", u"时间戳 1309536000 → UTC 时间"},
            {"iso", u"2011-07-01T12:00:00-04:00", u"时间戳 1309536000 → ISO 8601（America/New_York）"},
        }},
    {"winter time: offset -05:00", "America/New_York", u"1293811200",
        {
            {"local", u"2010-12-31 11:00:00", u"时间戳 1293811200 → 本地时间（America/New_York）"},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2010-12-31T11:00:00-05:00", u"时间戳 1293811200 → ISO 8601（America/New_York）"},
        }},
    {"the repeated hour's second pass: -05:00", "America/New_York", u"1320561000",
        {
            {"local", u"2011-11-06 01:30:00", u"时间戳 1320561000 → 本地时间（America/New_York）"},
            {"utc", u"2011-11-06 06:30:00", u"时间戳 1320561000 → UTC 时间"},
            {"iso", u"2011-11-06T01:30:00-05:00", u"时间戳 1320561000 → ISO 8601（America/New_York）"},
        }},
    {"a repeated time keeps its note in both rows", "America/New_York", u"2011-11-06 01:30:00",
        {
            {"s", u"1320561000",
                u"本地时间（America/New_York）2011-11-06 01:30:00 → 时间戳；此时刻出现两次，取后一次"},
            {"ms", u"1320561000000",
                u"本地时间（America/New_York）2011-11-06 01:30:00 → 毫秒时间戳；此时刻出现两次，取后一次"},
        }},
    {"a skipped time keeps its note in both rows", "America/New_York", u"2011-03-13 02:30:00",
        {
            {"s", u"1299997800",
                u"本地时间（America/New_York）2011-03-13 02:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-13 "
                u"01:30:00 计"},
            {"ms", u"1299997800000",
                u"本地时间（America/New_York）2011-03-13 02:30:00 → 毫秒时间戳；时钟跳过了此时刻，按 "
                u"2011-03-13 01:30:00 "
                u"计"},
        }},
    {"Irish summer time: +01:00", "Europe/Dublin", u"1309518000",
        {
            {"local", u"2011-07-01 12:00:00", u"时间戳 1309518000 → 本地时间（Europe/Dublin）"},
            {"utc", u"2011-07-01 11:00:00", u"时间戳 1309518000 → UTC 时间"},
            {"iso", u"2011-07-01T12:00:00+01:00", u"时间戳 1309518000 → ISO 8601（Europe/Dublin）"},
        }},
    {"Irish winter time: +00:00", "Europe/Dublin", u"1293811200",
        {
            {"local", u"2010-12-31 16:00:00", u"时间戳 1293811200 → 本地时间（Europe/Dublin）"},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2010-12-31T16:00:00+00:00", u"时间戳 1293811200 → ISO 8601（Europe/Dublin）"},
        }},
    {"a stated offset: seconds, milliseconds, local time", "Asia/Shanghai", u"2011-01-01 08:00:00.123+0800",
        {
            {"s", u"1293840000", u"ISO 8601（+08:00）→ 时间戳"},
            {"ms", u"1293840000123", u"ISO 8601（+08:00）→ 毫秒时间戳"},
            {"local", u"2011-01-01 08:00:00.123", u"ISO 8601（+08:00）→ 本地时间（Asia/Shanghai）"},
        }},
    {"an HTTP date", "Asia/Shanghai", u"Sat, 01 Jan 2011 00:00:00 GMT",
        {
            {"s", u"1293840000", u"RFC 2822（UTC）→ 时间戳"},
            {"ms", u"1293840000000", u"RFC 2822（UTC）→ 毫秒时间戳"},
            {"local", u"2011-01-01 08:00:00", u"RFC 2822（UTC）→ 本地时间（Asia/Shanghai）"},
        }},
    {"an access log's date", "Asia/Shanghai", u"01/Jan/2011:08:00:00 +0800",
        {
            {"s", u"1293840000", u"访问日志（+08:00）→ 时间戳"},
            {"ms", u"1293840000000", u"访问日志（+08:00）→ 毫秒时间戳"},
            {"local", u"2011-01-01 08:00:00", u"访问日志（+08:00）→ 本地时间（Asia/Shanghai）"},
        }},
    {"microseconds keep six digits in every form", "Asia/Shanghai", u"1293811200000001",
        {
            {"local", u"2011-01-01 00:00:00.000001",
                u"微秒时间戳 1293811200000001 → 本地时间（Asia/Shanghai）"},
            {"utc", u"2010-12-31 16:00:00.000001", u"微秒时间戳 1293811200000001 → UTC 时间"},
            {"iso", u"2011-01-01T00:00:00.000001+08:00",
                u"微秒时间戳 1293811200000001 → ISO 8601（Asia/Shanghai）"},
        }},
    {"nanoseconds beyond 64 bits keep nine digits", "Asia/Shanghai", u"32535215999999999999",
        {
            {"local", u"3001-01-01 07:59:59.999999999",
                u"纳秒时间戳 32535215999999999999 → 本地时间（Asia/Shanghai）"},
            {"utc", u"3000-12-31 23:59:59.999999999", u"纳秒时间戳 32535215999999999999 → UTC 时间"},
            {"iso", u"3001-01-01T07:59:59.999999999+08:00",
                u"纳秒时间戳 32535215999999999999 → ISO 8601（Asia/Shanghai）"},
        }},
    // The first instant: milliseconds are a count, with no zero in front ("0500" would read as
    // octal to C's strtol).
    {"the first instant: 0 seconds, 0 milliseconds", "Asia/Shanghai", u"1970-01-01 08:00:00",
        {
            {"s", u"0", u"本地时间（Asia/Shanghai）1970-01-01 08:00:00 → 时间戳"},
            {"ms", u"0", u"本地时间（Asia/Shanghai）1970-01-01 08:00:00 → 毫秒时间戳"},
        }},
    {"a cookie's expiry at the first instant", "Asia/Shanghai", u"Thu, 01 Jan 1970 00:00:00 GMT",
        {
            {"s", u"0", u"RFC 2822（UTC）→ 时间戳"},
            {"ms", u"0", u"RFC 2822（UTC）→ 毫秒时间戳"},
            {"local", u"1970-01-01 08:00:00", u"RFC 2822（UTC）→ 本地时间（Asia/Shanghai）"},
        }},
    {"half a second past the first instant", "Asia/Shanghai", u"1970-01-01T00:00:00.5Z",
        {
            {"s", u"0", u"ISO 8601（UTC）→ 时间戳"},
            {"ms", u"500", u"ISO 8601（UTC）→ 毫秒时间戳"},
            {"local", u"1970-01-01 08:00:00.5", u"ISO 8601（UTC）→ 本地时间（Asia/Shanghai）"},
        }},
    {"123 ms past the first instant", "Asia/Shanghai", u"1970-01-01T00:00:00.123Z",
        {
            {"s", u"0", u"ISO 8601（UTC）→ 时间戳"},
            {"ms", u"123", u"ISO 8601（UTC）→ 毫秒时间戳"},
            {"local", u"1970-01-01 08:00:00.123", u"ISO 8601（UTC）→ 本地时间（Asia/Shanghai）"},
        }},
    {"7 ms past the first instant, in local time", "Asia/Shanghai", u"1970-01-01 08:00:00.0071",
        {
            {"s", u"0", u"本地时间（Asia/Shanghai）1970-01-01 08:00:00.0071 → 时间戳"},
            {"ms", u"7", u"本地时间（Asia/Shanghai）1970-01-01 08:00:00.0071 → 毫秒时间戳"},
        }},
    {"a second and 50 ms past the first instant", "Asia/Shanghai", u"1970-01-01T00:00:01.05Z",
        {
            {"s", u"1", u"ISO 8601（UTC）→ 时间戳"},
            {"ms", u"1050", u"ISO 8601（UTC）→ 毫秒时间戳"},
            {"local", u"1970-01-01 08:00:01.05", u"ISO 8601（UTC）→ 本地时间（Asia/Shanghai）"},
        }},
    {"a local time's fraction gives the milliseconds", "Asia/Shanghai", u"2011.1.1 23:59:59.9999",
        {
            {"s", u"1293897599", u"本地时间（Asia/Shanghai）2011-01-01 23:59:59.9999 → 时间戳"},
            {"ms", u"1293897599999", u"本地时间（Asia/Shanghai）2011-01-01 23:59:59.9999 → 毫秒时间戳"},
        }},
    {"a short fraction is tenths", "Asia/Shanghai", u"2011年1月1日 8:00:00.5",
        {
            {"s", u"1293840000", u"本地时间（Asia/Shanghai）2011-01-01 08:00:00.5 → 时间戳"},
            {"ms", u"1293840000500", u"本地时间（Asia/Shanghai）2011-01-01 08:00:00.5 → 毫秒时间戳"},
        }},
    {"a stated offset at the repeated hour: its first pass", "America/New_York", u"2011-11-06T01:30:00-04:00",
        {
            {"s", u"1320557400", u"ISO 8601（-04:00）→ 时间戳"},
            {"ms", u"1320557400000", u"ISO 8601（-04:00）→ 毫秒时间戳"},
            {"local", u"2011-11-06 01:30:00", u"ISO 8601（-04:00）→ 本地时间（America/New_York）"},
        }},
    {"a skipped time in Chinese keeps its note in both rows", "America/New_York", u"2011年3月13日 2时30分",
        {
            {"s", u"1299997800",
                u"本地时间（America/New_York）2011-03-13 02:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-13 "
                u"01:30:00 计"},
            {"ms", u"1299997800000",
                u"本地时间（America/New_York）2011-03-13 02:30:00 → 毫秒时间戳；时钟跳过了此时刻，按 "
                u"2011-03-13 01:30:00 计"},
        }},
    {"an access log's UTC in the hour after the skip", "America/New_York", u"13/Mar/2011:07:30:00 +0000",
        {
            {"s", u"1300001400", u"访问日志（+00:00）→ 时间戳"},
            {"ms", u"1300001400000", u"访问日志（+00:00）→ 毫秒时间戳"},
            {"local", u"2011-03-13 03:30:00", u"访问日志（+00:00）→ 本地时间（America/New_York）"},
        }},
    {"an HTTP date in Irish summer time", "Europe/Dublin", u"Fri, 01 Jul 2011 11:00:00 GMT",
        {
            {"s", u"1309518000", u"RFC 2822（UTC）→ 时间戳"},
            {"ms", u"1309518000000", u"RFC 2822（UTC）→ 毫秒时间戳"},
            {"local", u"2011-07-01 12:00:00", u"RFC 2822（UTC）→ 本地时间（Europe/Dublin）"},
        }},
    {"Irish summer time in microseconds", "Europe/Dublin", u"1309518000000001",
        {
            {"local", u"2011-07-01 12:00:00.000001",
                u"微秒时间戳 1309518000000001 → 本地时间（Europe/Dublin）"},
            {"utc", u"2011-07-01 11:00:00.000001", u"微秒时间戳 1309518000000001 → UTC 时间"},
            {"iso", u"2011-07-01T12:00:00.000001+01:00",
                u"微秒时间戳 1309518000000001 → ISO 8601（Europe/Dublin）"},
        }},

    // A clock that counts leap seconds (27 of them since 2017): every row agrees with the dialog's
    // time value, whose timestamps are the host's own counts. A UTC time is read with the leap
    // seconds (right/UTC), the offsets are the zone's. The values are GNU date's with TZ set:
    //   TZ=right/UTC date -d '2024-01-01 00:00:00' +%s                  1704067227
    //   TZ=right/Europe/Berlin date -d @1704067227 '+%F %T %:z'         2024-01-01 01:00:00 +01:00
    //   TZ=right/UTC date -d @1704067227 '+%F %T'                       2024-01-01 00:00:00
    {"a stated UTC time counts the leap seconds", "right/Europe/Berlin", u"2024-01-01T00:00:00Z",
        {
            {"s", u"1704067227", u"ISO 8601（UTC）→ 时间戳"},
            {"ms", u"1704067227000", u"ISO 8601（UTC）→ 毫秒时间戳"},
            {"local", u"2024-01-01 01:00:00", u"ISO 8601（UTC）→ 本地时间（right/Europe/Berlin）"},
        }},
    {"the dialog's local time gives the same timestamp", "right/Europe/Berlin", u"2024-01-01 01:00:00",
        {
            {"s", u"1704067227", u"本地时间（right/Europe/Berlin）2024-01-01 01:00:00 → 时间戳"},
            {"ms", u"1704067227000", u"本地时间（right/Europe/Berlin）2024-01-01 01:00:00 → 毫秒时间戳"},
        }},
    {"a timestamp's UTC row reads the leap seconds, its offset is the zone's", "right/Europe/Berlin",
        u"1704067227",
        {
            {"local", u"2024-01-01 01:00:00", u"时间戳 1704067227 → 本地时间（right/Europe/Berlin）"},
            {"utc", u"2024-01-01 00:00:00", u"时间戳 1704067227 → UTC 时间"},
            {"iso", u"2024-01-01T01:00:00+01:00", u"时间戳 1704067227 → ISO 8601（right/Europe/Berlin）"},
        }},
    {"summer time with the leap seconds", "right/Europe/Berlin", u"1719828027",
        {
            {"local", u"2024-07-01 12:00:00", u"时间戳 1719828027 → 本地时间（right/Europe/Berlin）"},
            {"utc", u"2024-07-01 10:00:00", u"时间戳 1719828027 → UTC 时间"},
            {"iso", u"2024-07-01T12:00:00+02:00", u"时间戳 1719828027 → ISO 8601（right/Europe/Berlin）"},
        }},
    {"a leap second shows second 60 in every row", "right/Europe/Berlin", u"1483228826500",
        {
            {"local", u"2017-01-01 00:59:60.500", u"毫秒时间戳 1483228826500 → 本地时间（right/Europe/Berlin）"},
            {"utc", u"2016-12-31 23:59:60.500", u"毫秒时间戳 1483228826500 → UTC 时间"},
            {"iso", u"2017-01-01T00:59:60.500+01:00",
                u"毫秒时间戳 1483228826500 → ISO 8601（right/Europe/Berlin）"},
        }},
    {"the first leap second", "right/Europe/Berlin", u"078796800",
        {
            {"local", u"1972-07-01 00:59:60", u"时间戳 078796800 → 本地时间（right/Europe/Berlin）"},
            {"utc", u"1972-06-30 23:59:60", u"时间戳 078796800 → UTC 时间"},
            {"iso", u"1972-07-01T00:59:60+01:00", u"时间戳 078796800 → ISO 8601（right/Europe/Berlin）"},
        }},
    {"an HTTP date just before a leap second", "right/Europe/Berlin", u"Sat, 31 Dec 2016 23:59:59 GMT",
        {
            {"s", u"1483228825", u"RFC 2822（UTC）→ 时间戳"},
            {"ms", u"1483228825000", u"RFC 2822（UTC）→ 毫秒时间戳"},
            {"local", u"2017-01-01 00:59:59", u"RFC 2822（UTC）→ 本地时间（right/Europe/Berlin）"},
        }},
    {"an HTTP date just after it: two seconds later", "right/Europe/Berlin", u"Sun, 01 Jan 2017 00:00:00 GMT",
        {
            {"s", u"1483228827", u"RFC 2822（UTC）→ 时间戳"},
            {"ms", u"1483228827000", u"RFC 2822（UTC）→ 毫秒时间戳"},
            {"local", u"2017-01-01 01:00:00", u"RFC 2822（UTC）→ 本地时间（right/Europe/Berlin）"},
        }},
    {"before the first leap second, at its own offset", "right/Europe/Berlin", u"1972-07-01T00:59:59+01:00",
        {
            {"s", u"78796799", u"ISO 8601（+01:00）→ 时间戳"},
            {"ms", u"78796799000", u"ISO 8601（+01:00）→ 毫秒时间戳"},
            {"local", u"1972-07-01 00:59:59", u"ISO 8601（+01:00）→ 本地时间（right/Europe/Berlin）"},
        }},
    {"an access log's UTC at the repeated hour's first pass", "right/Europe/Berlin",
        u"27/Oct/2024:00:30:00 +0000",
        {
            {"s", u"1729989027", u"访问日志（+00:00）→ 时间戳"},
            {"ms", u"1729989027000", u"访问日志（+00:00）→ 毫秒时间戳"},
            {"local", u"2024-10-27 02:30:00", u"访问日志（+00:00）→ 本地时间（right/Europe/Berlin）"},
        }},
    {"the first instant, no leap second yet", "right/Europe/Berlin", u"1970-01-01T00:00:00.25Z",
        {
            {"s", u"0", u"ISO 8601（UTC）→ 时间戳"},
            {"ms", u"250", u"ISO 8601（UTC）→ 毫秒时间戳"},
            {"local", u"1970-01-01 01:00:00.25", u"ISO 8601（UTC）→ 本地时间（right/Europe/Berlin）"},
        }},
};

// Kept apart from QueryReaderTest because its parameter is another type: a case here names its own
// zone and holds a list of answers instead of a single one.
class QueryReaderRowsTest : public testing::TestWithParam<RowsCase> { };

TEST_P(QueryReaderRowsTest, EveryRow)
{
    const RowsCase& row = GetParam();
    // RowsIn has already sorted the cases by zone, but all the instantiations are in one program.
    // This line skips those whose zone is not the one this process was started with.
    ZOV_REQUIRE_TZ(row.zone);
    const CQueryReader reader(std::u16string(row.zone, row.zone + std::char_traits<char>::length(row.zone)));
    // An empty expected list would ask for no answer, but queries without an answer are covered by
    // the tables of first rows; each case here expects two or three rows.
    EXPECT_EQ(reader.Read(row.query), row.answers);
}

// Picks the cases of one zone and keeps their order. The table can therefore group cases by
// subject and mix the zones, while each process still runs its own zone's part.
std::vector<RowsCase> RowsIn(const char* zone)
{
    std::vector<RowsCase> rows;
    for (const RowsCase& row : kRowsCases) {
        // One side is made a std::string so that the characters are compared. With two plain
        // pointers == would compare addresses, and equal names need not share one.
        if (std::string(row.zone) == zone)
            rows.push_back(row);
    }
    return rows;
}

// Names the tests like RowName does, from the name member, but takes the other parameter type,
// since a name generator has to match the type of its suite.
std::string RowsName(const testing::TestParamInfo<RowsCase>& info)
{
    return TestName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(
    ShanghaiRows, QueryReaderRowsTest, testing::ValuesIn(RowsIn("Asia/Shanghai")), RowsName);
INSTANTIATE_TEST_SUITE_P(
    NewYorkRows, QueryReaderRowsTest, testing::ValuesIn(RowsIn("America/New_York")), RowsName);
INSTANTIATE_TEST_SUITE_P(
    DublinRows, QueryReaderRowsTest, testing::ValuesIn(RowsIn("Europe/Dublin")), RowsName);
// In this zone the timestamps run ahead of the usual count by the leap seconds so far. Midnight
// UTC of 2024-01-01 is 1704067200 in the usual count and 1704067227 here. The second 23:59:60 at
// the end of 2016 has a number of its own, 1483228826, which is why the HTTP dates on either side
// of it are two apart.
INSTANTIATE_TEST_SUITE_P(
    RightBerlinRows, QueryReaderRowsTest, testing::ValuesIn(RowsIn("right/Europe/Berlin")), RowsName);

// --- The rows of a timestamp read back as it --------------------------------------------------------

// A timestamp, and the zone it is read in.
struct InstantCase {
    // As in the other tables, both the TZ that the process must have and the name the reader is
    // given.
    const char* zone;
    // In the host's own count, so with the leap seconds for a right/ zone: 1735689627 is midnight
    // UTC of 2025-01-01, 1735689600 in the usual count, plus 27.
    std::int64_t seconds;
};

// Prints the number alone. The tests of this suite are instantiated without a name generator and
// are told apart only by an index, so the printed number is what identifies a failing case.
void PrintTo(const InstantCase& row, std::ostream* out)
{
    *out << row.seconds;
}

// Tests the reader against itself: what it writes it must also be able to read. The tables above
// cannot show this, since they fix each direction separately.
class QueryReaderAgreementTest : public testing::TestWithParam<InstantCase> { };

// Each row of a timestamp's answer, typed back as a query, gives the timestamp again: the local
// time as the dialog reads it, the UTC time and the ISO 8601 text as the instants they name.
TEST_P(QueryReaderAgreementTest, RowsReadBackAsTheTimestamp)
{
    // Copied out of the parameter; both members are small, a pointer and a number.
    const auto [zone, seconds] = GetParam();
    ZOV_REQUIRE_TZ(zone);
    const CQueryReader reader(std::u16string(zone, zone + std::char_traits<char>::length(zone)));
    // Without leading zeros, because that is how the reader writes the seconds of a date. The
    // zeros that the first query needs are added to the query only, so the expected text stays the
    // plain number.
    const std::string digits = std::to_string(seconds);
    // The padding below is counted from the length: "0" gets 8 zeros and 78796799, with eight
    // digits, gets one. Numbers of nine digits or more get none; the min keeps the unsigned
    // subtraction from wrapping round for the ten-digit ones.
    const std::u16string expected(digits.begin(), digits.end());
    // Nine digits at least, or the query is no timestamp.
    const std::vector<SearchAnswer> answers
        = reader.Read(std::u16string(9 - std::min<std::size_t>(digits.size(), 9), u'0') + expected);
    // Fatal, because the three rows are read by index below. They come as local time, UTC and ISO
    // 8601, in that order.
    ASSERT_EQ(answers.size(), 3U);
    // The UTC row has no zone in its text and would be read back as local time, so a Z is added to
    // it. The ISO 8601 text brings its own offset. For 1711846827, the moment the clocks go
    // forward in 2024, the queries are 2024-03-31 03:00:00, 2024-03-31 01:00:00Z and
    // 2024-03-31T03:00:00+02:00.
    for (const std::u16string& query :
        {answers[0].title, answers[1].title + u"Z", answers[2].title}) {
        // All three queries are dates, and the first answer to a date is its timestamp in seconds,
        // so front() is the row to compare with the number the test started from.
        const std::vector<SearchAnswer> back = reader.Read(query);
        ASSERT_FALSE(back.empty()) << testing::PrintToString(query);
        EXPECT_EQ(back.front().title, expected) << testing::PrintToString(query);
    }
}

// Instants around leap seconds and the changes of 2024, none at a repeated hour's first pass (whose
// local time reads as the second) nor a leap second (whose second 60 is no query).
INSTANTIATE_TEST_SUITE_P(RightBerlin, QueryReaderAgreementTest,
    testing::Values(InstantCase {"right/Europe/Berlin", 0}, InstantCase {"right/Europe/Berlin", 78796799},
        InstantCase {"right/Europe/Berlin", 78796801}, InstantCase {"right/Europe/Berlin", 1483228825},
        InstantCase {"right/Europe/Berlin", 1483228827}, InstantCase {"right/Europe/Berlin", 1711846826},
        InstantCase {"right/Europe/Berlin", 1711846827}, InstantCase {"right/Europe/Berlin", 1729992627},
        InstantCase {"right/Europe/Berlin", 1735689627}));

// --- The current time -------------------------------------------------------------------------

TEST(QueryReaderNow, TheWordsThatAskForIt)
{
    // Upper and lower case, full-width letters and spaces at the ends make no difference.
    // AsksForNow is static and looks only at the text, so this test needs neither a certain zone
    // nor a reader.
    for (const std::u16string_view query :
        {u"now", u"NOW", u"Now", u" now ", u"ｎｏｗ", u"ＮＯＷ", u"现在", u"\u3000现在\u3000", u"时间戳",
            u"timestamp", u"TimeStamp", u"ｔｉｍｅｓｔａｍｐ", u"unix", u"UNIX", u"Ｕｎｉｘ"})
        EXPECT_TRUE(CQueryReader::AsksForNow(query)) << testing::PrintToString(std::u16string(query));
    // The whole query has to be one of the words: a beginning such as "no", a longer word such as
    // "timestamps" and two words such as "unix time" are all refused, and so is an empty query.
    for (const std::u16string_view query :
        {u"", u" ", u"no", u"nowx", u"now now", u"现", u"unix time", u"1293811200", u"timestamps", u"ｎｏ"})
        EXPECT_FALSE(CQueryReader::AsksForNow(query)) << testing::PrintToString(std::u16string(query));
    // A word for the current time is no conversion.
    EXPECT_TRUE(CQueryReader(u"UTC").Read(u"now").empty());
}

// ReadNow is handed the instant and does not look at the clock, so the expected rows can be
// written down as fixed texts.
TEST(QueryReaderNow, SecondsMillisecondsAndTheLocalTimeOfTheInstantGiven)
{
    // The seconds and milliseconds are the same everywhere, but the local row and the last limit
    // below hold only for Shanghai.
    ZOV_REQUIRE_TZ("Asia/Shanghai");
    const CQueryReader reader(u"Asia/Shanghai");
    // The argument counts milliseconds. 1293811200123 gives 1293811200 whole seconds and 123 left
    // over; the second row keeps them, while the local time is shown to the second.
    EXPECT_EQ(reader.ReadNow(1293811200123),
        (std::vector<SearchAnswer> {
            {"s", u"1293811200", u"当前时间 → 时间戳"},
            {"ms", u"1293811200123", u"当前时间 → 毫秒时间戳"},
            {"local", u"2011-01-01 00:00:00", u"当前时间 → 本地时间（Asia/Shanghai）"},
        }));
    // Zero is the first instant and still gets an answer; one millisecond earlier, as in the next
    // line, there is none.
    EXPECT_EQ(reader.ReadNow(0).front().title, u"0");
    EXPECT_TRUE(reader.ReadNow(-1).empty());
    EXPECT_TRUE(reader.ReadNow(32535216000000).empty()); // its local time is past the span
}

// --- The zone's name ---------------------------------------------------------------------------

class ZoneNameTest : public testing::Test {
protected:
    // Builds a small copy of the host's layout in a directory of its own, so the results do not
    // depend on how the machine running the test is set up. The process number and the test's name
    // keep apart the several processes this program is run as, which may overlap in time.
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path()
            / ("zov-zone-name-" + std::to_string(::getpid()) + "-"
                + testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process that ended early may have left a directory under the same name, since process
        // numbers are used again. Its files would change what the tests find.
        std::filesystem::remove_all(m_root);
        // Creates the parent directories as well, so the first round makes the whole path down to
        // zoneinfo.
        for (const char* zone : {"America", "Asia", "Europe"})
            std::filesystem::create_directories(m_root / "usr/share/zoneinfo" / zone);
        // The content is only the mark that time zone files begin with, without any data after it.
        // That is enough here: these tests ask for the zone's name and convert no time with these
        // files.
        for (const char* zone : {"America/New_York", "Asia/Shanghai", "Europe/Dublin"})
            std::ofstream(m_root / "usr/share/zoneinfo" / zone) << "TZif2";
    }
    // Runs after a failed test too, so no directory stays behind when an expectation does not
    // hold.
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before Name is called. An existing file of that name is overwritten.
    void Write(const char* name, const char* text) { std::ofstream(m_root / name) << text; }
    // All three places that could be asked for the host's zone are passed in and lie under m_root:
    // the database, the file or link with the zone in use, and the file that holds its name.
    std::string Name(const std::string& tz)
    {
        return ZoneName(tz, m_root / "usr/share/zoneinfo", m_root / "localtime", m_root / "timezone");
    }

    // Set anew for each test, because googletest makes a new fixture object for every one of them.
    std::filesystem::path m_root;
};

// Takes ZoneName through its decisions on TZ: a zone in the database, given by name or by path, is
// shown by its name; a rule is shown as written; anything else is reported as no zone. One leading
// colon does not change the result.
TEST_F(ZoneNameTest, TzWhenSetAndNotEmpty)
{
    // The name file is there throughout, yet the rows with an empty TZ expect UTC. Without a
    // localtime the host has no zone, and a name by itself does not make one.
    Write("timezone", "Europe/Dublin\n");
    // A file that exists but does not begin with the mark of a time zone file. Its path has to be
    // refused like a wrong name, so being able to open the file is not enough.
    Write("passwd", "root:x:0:0");
    // A path into the database counts as the zone's name: the part up to and including zoneinfo/
    // is taken off, and Europe/Dublin remains.
    const std::string database = (m_root / "usr/share/zoneinfo").string();
    // The rules need a name of at least three letters and an offset. CST-8 has both, CST lacks the
    // offset, and AB-8 has too short a name, in angle brackets as well. In the longest row each
    // character takes three bytes, so 13 of them make 39 and the next would pass 40; the text is
    // cut after the 13th.
    struct {
        std::string tz;
        std::string name;
    } const rows[] = {
        {"Asia/Shanghai", "Asia/Shanghai"},
        {":Asia/Shanghai", "Asia/Shanghai"},
        {":" + database + "/Europe/Dublin", "Europe/Dublin"},
        {database + "/America/New_York", "America/New_York"},
        // The C library's rules, said as written.
        {"CST-8", "CST-8"},
        {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0"},
        {"<+0545>-5:45", "<+0545>-5:45"},
        {":CST-8", "CST-8"},
        // No zone: the C library converts in UTC, whatever the name looks like.
        {"Asia/Shangai", "TZ=Asia/Shangai 不是时区，按 UTC 计"},
        {"Foo", "TZ=Foo 不是时区，按 UTC 计"},
        {"CST", "TZ=CST 不是时区，按 UTC 计"},
        {"AB-8", "TZ=AB-8 不是时区，按 UTC 计"},
        {"<AB>-8", "TZ=<AB>-8 不是时区，按 UTC 计"},
        {(m_root / "passwd").string(),
            "TZ=" + (m_root / "passwd").string().substr(0, 40) + "… 不是时区，按 UTC 计"},
        // Cut after 40 bytes, not inside a character.
        {"时区时区时区时区时区", "TZ=时区时区时区时区时区 不是时区，按 UTC 计"},
        {"时区时区时区时区时区时区时区时区时区时区", "TZ=时区时区时区时区时区时区时… 不是时区，按 UTC 计"},
        // Empty as unset, and ":" alone: the host's zone, here none at all.
        {"", "UTC"},
        {":", "UTC"},
    };
    // EXPECT lets the remaining rows run after one has failed, and the message names the TZ
    // because the rows have no names of their own.
    for (const auto& row : rows)
        EXPECT_EQ(Name(row.tz), row.name) << "TZ=" << row.tz;
}

// TZ is empty here, so the host's settings decide. The name is what remains of the link's target
// below the database.
TEST_F(ZoneNameTest, HostLinkIntoTheDatabase)
{
    Write("timezone", "Europe/Dublin\n"); // stale: the link decides, as for the C library
    // The target is relative and is resolved from the directory that holds the link, so it leads
    // to the small database under m_root and not to the machine's own.
    std::filesystem::create_symlink("usr/share/zoneinfo/America/New_York", m_root / "localtime");
    EXPECT_EQ(Name(""), "America/New_York");
}

// Some hosts keep a plain copy of the zone's data instead of a link. The data does not tell its
// name, so the name file is asked.
TEST_F(ZoneNameTest, HostCopyNamedByTheNameFile)
{
    // A regular file, in contrast to the link of the test before; its mark alone makes it count as
    // a zone.
    Write("localtime", "TZif");
    // The space before the line end is deliberate: both must be trimmed, or the name would be
    // shown with them.
    Write("timezone", "Europe/Dublin \n");
    EXPECT_EQ(Name(""), "Europe/Dublin");
    // Takes away the last source of a name while the zone itself stays in force. The path of the
    // localtime file is then what is shown, and not UTC, which would be a wrong statement about
    // the host.
    std::filesystem::remove(m_root / "timezone");
    EXPECT_EQ(Name(""), (m_root / "localtime").string());
}

} // namespace
