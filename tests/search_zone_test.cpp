// The search's forms followed by a zone's name, read in that zone from its zone file while the
// process's zone is Asia/Shanghai (CTest sets TZ), and how far an instant lies from a clock the
// test sets. Expected instants and local times from Python's zoneinfo (a local time read with
// fold=1: the later instant of a repeated time, the offset after the change for a skipped one),
// the leap second's text from GNU date with TZ=right/Europe/Berlin.

#include "search/QueryReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Checks CQueryReader against fixed tables of expected answers. The first test sends each query,
// with an optional clock in milliseconds, through Read and compares form, title and description
// row by row, in order. The second reads a zone query and then a plain one through the same
// reader, to show that the first leaves no trace. The third covers questions for the current time:
// AsksForNow recognises the wording and yields a zone, and ReadNow turns a given instant into rows
// for such a zone.
struct Row {
    const char* name;
    std::u16string_view query;
    std::optional<std::int64_t> now; // milliseconds: the clock the reader is given
    std::vector<SearchAnswer> rows; // none: no answer
};

// Must stay above kRows, whose expected descriptions are concatenated from these strings when the
// program starts; namespace-scope objects in one source file are initialised in order of
// definition.
const std::u16string kNewYork = u"纽约（America/New_York）";
const std::u16string kTokyo = u"东京（Asia/Tokyo）";

// Distances run from the clock to the instant: 1293811200123 less 1293800400123 is 10800000 ms,
// hence three hours ahead, while a clock 999 ms past the instant adds no note. A skipped time
// takes the offset after the change: 02:30 in New York at -04:00 is 06:30 UTC, which its clocks
// show as 01:30 at -05:00. A right/ zone's count includes leap seconds: 1704067222 less the 27
// inserted by then is 1704067195, five seconds before the clock, where plain subtraction would
// give 22 seconds after it.
const Row kRows[] = {
    {"a timestamp in New York", u"1293811200 纽约", std::nullopt,
        {{"local", u"2010-12-31 11:00:00", u"时间戳 1293811200 → " + kNewYork},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2010-12-31T11:00:00-05:00", u"时间戳 1293811200 → ISO 8601，" + kNewYork}}},
    {"and how long ago, from 2027-01-01", u"1293811200 new york", 1798761600000,
        {{"local", u"2010-12-31 11:00:00", u"时间戳 1293811200 → " + kNewYork + u"；约 16 年前"},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2010-12-31T11:00:00-05:00", u"时间戳 1293811200 → ISO 8601，" + kNewYork}}},
    {"milliseconds in Tokyo, three hours ahead of the clock", u"1293811200123 asia/tokyo", 1293800400123,
        {{"local", u"2011-01-01 01:00:00.123", u"毫秒时间戳 1293811200123 → " + kTokyo + u"；3 小时后"},
            {"utc", u"2010-12-31 16:00:00.123", u"毫秒时间戳 1293811200123 → UTC 时间"},
            {"iso", u"2011-01-01T01:00:00.123+09:00", u"毫秒时间戳 1293811200123 → ISO 8601，" + kTokyo}}},
    {"the instant of the clock itself", u"1293811200 Tokyo", 1293811200999,
        {{"local", u"2011-01-01 01:00:00", u"时间戳 1293811200 → " + kTokyo},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2011-01-01T01:00:00+09:00", u"时间戳 1293811200 → ISO 8601，" + kTokyo}}},
    {"a Chinese city with 时间", u"1293811200 东京时间", std::nullopt,
        {{"local", u"2011-01-01 01:00:00", u"时间戳 1293811200 → " + kTokyo},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2011-01-01T01:00:00+09:00", u"时间戳 1293811200 → ISO 8601，" + kTokyo}}},
    {"a stated instant in Kathmandu, 45 minutes", u"2011-01-01T08:00:00+08:00 加德满都", std::nullopt,
        {{"s", u"1293840000", u"ISO 8601（+08:00）→ 时间戳"},
            {"ms", u"1293840000000", u"ISO 8601（+08:00）→ 毫秒时间戳"},
            {"local", u"2011-01-01 05:45:00", u"ISO 8601（+08:00）→ 加德满都（Asia/Kathmandu）"}}},
    {"a local time New York skips", u"2011-03-13 02:30 new york", std::nullopt,
        {{"s", u"1299997800",
             kNewYork + u"2011-03-13 02:30:00 → 时间戳；时钟跳过了此时刻，按 2011-03-13 01:30:00 计"},
            {"ms", u"1299997800000",
                kNewYork
                    + u"2011-03-13 02:30:00 → 毫秒时间戳；时钟跳过了此时刻，按 2011-03-13 01:30:00 计"}}},
    {"a local time New York shows twice", u"2011-11-06 01:30 New_York", std::nullopt,
        {{"s", u"1320561000", kNewYork + u"2011-11-06 01:30:00 → 时间戳；此时刻出现两次，取后一次"},
            {"ms", u"1320561000000",
                kNewYork + u"2011-11-06 01:30:00 → 毫秒时间戳；此时刻出现两次，取后一次"}}},
    {"Lord Howe skips half an hour", u"2024-10-06 02:10 australia/lord_howe", std::nullopt,
        {{"s", u"1728141000", u"时钟跳过了此时刻，按 2024-10-06 01:40:00 计"},
            {"ms", u"1728141000000", u"时钟跳过了此时刻，按 2024-10-06 01:40:00 计"}}},
    {"a leap second, by a tz name the table does not hold", u"1483228826 right/Europe/Berlin", std::nullopt,
        {{"local", u"2017-01-01 00:59:60", u"时间戳 1483228826 → right/Europe/Berlin"},
            {"utc", u"2016-12-31 23:59:60", u"时间戳 1483228826 → UTC 时间"},
            {"iso", u"2017-01-01T00:59:60+01:00", u"时间戳 1483228826 → ISO 8601，right/Europe/Berlin"}}},
    // 2023-12-31 23:59:55 UTC, five seconds before a clock that does not count leap seconds
    {"a leap-second zone's count, seen from the session's clock", u"1704067222 right/Europe/Berlin",
        1704067200000,
        {{"local", u"2024-01-01 00:59:55", u"时间戳 1704067222 → right/Europe/Berlin；5 秒前"},
            {"utc", u"2023-12-31 23:59:55", u"时间戳 1704067222 → UTC 时间"},
            {"iso", u"2024-01-01T00:59:55+01:00", u"时间戳 1704067222 → ISO 8601，right/Europe/Berlin"}}},
    {"UTC", u"1293811200 utc", std::nullopt,
        {{"local", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC"},
            {"utc", u"2010-12-31 16:00:00", u"时间戳 1293811200 → UTC 时间"},
            {"iso", u"2010-12-31T16:00:00+00:00", u"时间戳 1293811200 → ISO 8601，UTC"}}},
    {"a name still being typed", u"1293811200 tok", std::nullopt, {}},
    {"a city misspelt", u"1293811200 new yor", std::nullopt, {}},
    {"a tz name that is no zone", u"1293811200 Asia/Nowhere", std::nullopt, {}},
    {"a zone before the form", u"tokyo 1293811200", std::nullopt, {}},
    {"a word and a zone", u"firefox tokyo", std::nullopt, {}},
    {"an abbreviation several zones share", u"2011-01-01 00:00:00 CST", std::nullopt, {}},
    {"outside the span there", u"1969-12-31 18:00 new york", std::nullopt, {}},
};

// Rows checked whole; for the Lord Howe row only the note, which its Chinese name (ICU's own)
// leaves alone.
TEST(SearchZone, FormsFollowedByAZone)
{
    // A missing TZ gives a null pointer, which ASSERT_STREQ reports as unequal, so the test stops
    // here instead of failing row after row for the wrong reason.
    ASSERT_STREQ(std::getenv("TZ"), "Asia/Shanghai") << "run by CTest, which sets TZ";
    const CQueryReader reader(u"Asia/Shanghai");
    for (const Row& row : kRows) {
        const std::vector<SearchAnswer> got = reader.Read(row.query, row.now);
        // The sizes must match before the loop below indexes both lists with one counter. For a
        // query that expects no answer this is the whole check, as the loop then has nothing to
        // visit.
        ASSERT_EQ(got.size(), row.rows.size()) << row.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].form, row.rows[i].form) << row.name;
            EXPECT_EQ(got[i].title, row.rows[i].title) << row.name;
            // Case-sensitive, and matched against the query as the table spells it: writing the
            // row's query as Lord_Howe would send it to the whole-description comparison below,
            // which its expected text, the note alone, cannot pass.
            if (row.query.find(u"lord_howe") != std::u16string_view::npos) {
                EXPECT_NE(got[i].description.find(row.rows[i].description), std::u16string::npos) << row.name;
                continue;
            }
            EXPECT_EQ(got[i].description, row.rows[i].description) << row.name;
        }
    }
}

// The order matters: the zone query goes first, so a process zone left switched to New York would
// show in the plain query after it. 1293811200 is midnight on 2011-01-01 in Shanghai but 11:00 on
// 2010-12-31 in New York.
TEST(SearchZone, TheProcesssZoneStaysAsItWas)
{
    const CQueryReader reader(u"Asia/Shanghai");
    // Proves that the zone query was really answered; without an answer, the checks below would
    // say nothing about restoring the zone.
    ASSERT_FALSE(reader.Read(u"1293811200 纽约").empty());
    const std::vector<SearchAnswer> rows = reader.Read(u"1293811200");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, u"2011-01-01 00:00:00");
    EXPECT_EQ(rows[0].description, u"时间戳 1293811200 → 本地时间（Asia/Shanghai）");
}

TEST(SearchZone, TheCurrentTimeInAZone)
{
    // Three outcomes are told apart: a zone's tz name, an empty string for a question that names
    // no zone, and nullptr for text that is no question. A city alone is not one, nor is 时间
    // without a city.
    const struct {
        std::u16string_view query;
        const char* zone; // nullptr: not a question for now
    } questions[] = {
        {u"东京时间", "Asia/Tokyo"},
        {u"东京现在", "Asia/Tokyo"},
        {u"东京 现在", "Asia/Tokyo"},
        {u"北京时间", "Asia/Shanghai"},
        {u"now tokyo", "Asia/Tokyo"},
        {u"NOW New York", "America/New_York"},
        {u"现在 纽约", "America/New_York"},
        {u"now", ""},
        {u"现在", ""},
        {u"now tok", nullptr},
        {u"东京", nullptr},
        {u"tokyo", nullptr},
        {u"时间", nullptr},
        {u"firefox", nullptr},
    };
    for (const auto& question : questions) {
        const std::optional<CQueryReader::NowQuestion> asked = CQueryReader::AsksForNow(question.query);
        // Handled first, so that the comparison at the loop's end always has a string to compare
        // with.
        if (question.zone == nullptr) {
            EXPECT_FALSE(asked.has_value()) << std::string(question.query.begin(), question.query.end());
            continue;
        }
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->zone, question.zone);
    }

    const CQueryReader reader(u"Asia/Shanghai");
    // 2026-12-16 19:51:40.123 UTC
    const std::vector<SearchAnswer> rows = reader.ReadNow(1797450700123, "America/Sao_Paulo");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, u"1797450700");
    EXPECT_EQ(rows[1].title, u"1797450700123");
    EXPECT_EQ(rows[2].title, u"2026-12-16 16:51:40");
    EXPECT_EQ(rows[2].description, u"当前时间 → 圣保罗（America/Sao_Paulo）");
    EXPECT_EQ(reader.ReadNow(1797450700123, "Asia/Tokyo")[2].title, u"2026-12-17 04:51:40");
    // With no zone given, the answer is in Shanghai time: 19:51:40 UTC plus eight hours is
    // 03:51:40 on the next day.
    EXPECT_EQ(reader.ReadNow(1797450700123)[2].title, u"2026-12-17 03:51:40");
    EXPECT_TRUE(reader.ReadNow(1797450700123, "Asia/Nowhere").empty());
}

} // namespace
