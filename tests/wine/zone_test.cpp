// The time value on Windows. Local time comes from the Windows zone's rule for each year when TZ
// is unset (the host's TZ is given to Wine, which picks the Windows zone from it, and taken out of
// the Windows environment), and from TZ as the C runtime reads it when TZ is set. Judged against
// the tz database's own values for a few instants and around every New Year (tz_new_years.inc), and
// against what Windows itself says in the same process for every local time around every change
// from 1970 to 2040.
//
// The zone settings load once per process: tests/wine/CMakeLists.txt runs this program once per
// zone, with a filter selecting that zone's suite; a suite whose zone did not arrive fails, by hand
// too, unless ZOV_ALLOW_SKIP=1 makes it skip itself. The zones whose Windows rule changes at a New
// Year are loaded by name (host_zone::UseWindowsZone), whatever Wine picked, and one process judges
// every zone Windows lists around every New Year.

#include "narrow.h"
#include "tests/support/Prerequisite.h"
#include "time/Calendar.h"
#include "time/HostZone.h"
#include "time/TimeValue.h"
#include "windows_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using std::int64_t;
using Oracle = std::function<std::optional<int64_t>(int64_t)>; // UTC offset at an instant

constexpr int64_t kDay = calendar::kSecondsPerDay;

std::string WindowsTz()
{
    const char* tz = std::getenv("TZ");
    return tz != nullptr ? tz : "<unset>";
}

// The text TIME_TEXT_FORMAT gives for a wall-clock count.
std::u16string TextOf(int64_t wall)
{
    const calendar::CivilDate date = calendar::CivilFromDays(calendar::FloorDiv(wall, kDay));
    const int64_t second = wall - calendar::FloorDiv(wall, kDay) * kDay;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(date.year), date.month,
        date.day, static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
        static_cast<int>(second % 60));
    return std::u16string(text, text + 19);
}

LocalTimeReading ReadWall(int64_t wall)
{
    const calendar::CivilDate date = calendar::CivilFromDays(calendar::FloorDiv(wall, kDay));
    const int64_t second = wall - calendar::FloorDiv(wall, kDay) * kDay;
    return ReadLocalTime(static_cast<int>(date.year), date.month, date.day, static_cast<int>(second / 3600),
        static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
}

// ------------------------------------------------------------------------------------------------
// Judging by the host's own answers

struct Tally {
    int once = 0;
    int repeated = 0;
    int skipped = 0;
};

// A wall-clock count read by the time value, judged by the oracle's offsets alone: the instants
// that show it are w - o for the offsets o in force two days on either side (every zone here
// changes at most once in four days). One of them: that instant; two: the later; none: the instant
// read with the offset in force after the skip.
void JudgeReading(int64_t wall, const Oracle& offsetAt, Tally& tally, bool askTzSpecific)
{
    const std::optional<int64_t> before = offsetAt(wall - 2 * kDay);
    const std::optional<int64_t> after = offsetAt(wall + 2 * kDay);
    ASSERT_TRUE(before && after) << "the host cannot say, around " << Narrow(TextOf(wall));
    std::set<int64_t> shownBy;
    for (const int64_t offset : {*before, *after})
        if (offsetAt(wall - offset) == offset)
            shownBy.insert(wall - offset);
    LocalTimeRule rule = LocalTimeRule::Skipped;
    int64_t expected = wall - std::max(*before, *after);
    if (!shownBy.empty()) {
        rule = shownBy.size() == 1 ? LocalTimeRule::Once : LocalTimeRule::Repeated;
        expected = *shownBy.rbegin();
    }
    const LocalTimeReading reading = ReadWall(wall);
    ASSERT_EQ(reading.value.GetSeconds(), expected) << Narrow(TextOf(wall));
    ASSERT_EQ(static_cast<int>(reading.rule), static_cast<int>(rule)) << Narrow(TextOf(wall));
    switch (rule) {
    case LocalTimeRule::Once:
        ++tally.once;
        if (askTzSpecific) {
            ASSERT_EQ(windows_clock::ZoneInstantOf(wall), expected) << Narrow(TextOf(wall));
        }
        break;
    case LocalTimeRule::Repeated:
        ++tally.repeated;
        break;
    case LocalTimeRule::Skipped:
        ++tally.skipped;
        break;
    }
    // The text of the instant: what the host shows then.
    ASSERT_EQ(
        Narrow(reading.value.FormatTime(TIME_TEXT_FORMAT)), Narrow(TextOf(expected + *offsetAt(expected))));
}

// Every local time around every change of the offset the oracle reports from 1970 to 2040 (found
// day by day), every ten minutes and a second, and a local time every 90 days over the span.
Tally JudgeAcrossTheYears(const Oracle& offsetAt, bool askTzSpecific)
{
    Tally tally;
    const int64_t first = calendar::YearStart(1971);
    const int64_t last = calendar::YearStart(2040);
    for (int64_t day = first; day < last && !testing::Test::HasFatalFailure(); day += kDay) {
        if (offsetAt(day) == offsetAt(day + kDay))
            continue;
        for (int64_t wall = day - kDay / 2; wall < day + 2 * kDay && !testing::Test::HasFatalFailure();
             wall += 601)
            JudgeReading(wall, offsetAt, tally, askTzSpecific);
    }
    for (int64_t wall = first; wall < calendar::YearStart(2998) && !testing::Test::HasFatalFailure();
         wall += 7777777)
        JudgeReading(wall, offsetAt, tally, askTzSpecific);
    return tally;
}

// ------------------------------------------------------------------------------------------------
// Rows from the tz database

struct Row {
    const char* name;
    int year, month, day, hour, minute, second;
    int64_t seconds;
    LocalTimeRule rule;
};

void CheckRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalTimeReading reading
            = ReadLocalTime(row.year, row.month, row.day, row.hour, row.minute, row.second);
        EXPECT_EQ(reading.value.GetSeconds(), row.seconds);
        EXPECT_EQ(static_cast<int>(reading.rule), static_cast<int>(row.rule));
        EXPECT_EQ(CTimeValue(row.year, row.month, row.day, row.hour, row.minute, row.second, -1).GetSeconds(),
            row.seconds);
    }
}

struct TextRow {
    const char* name;
    int64_t seconds;
    const char16_t* text;
};

void CheckTexts(const std::vector<TextRow>& rows)
{
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            Narrow(CTimeValue(row.seconds).FormatTime(TIME_TEXT_FORMAT)), Narrow(std::u16string(row.text)));
    }
}

constexpr auto Once = LocalTimeRule::Once;
constexpr auto Repeated = LocalTimeRule::Repeated;
constexpr auto Skipped = LocalTimeRule::Skipped;

// ------------------------------------------------------------------------------------------------
// The Windows zone: TZ unset or empty, the zone Wine picked from the host's TZ

Tally JudgeByWindowsClock()
{
    return JudgeAcrossTheYears(windows_clock::ZoneOffsetAt, true);
}

class WindowsZone : public testing::Test {
protected:
    // The zone by its offsets in January and July 2021 (Wine may give a zone of the same rules
    // another key than Windows would: Central Europe Standard Time for Europe/Berlin).
    static void RequireZone(const char* name, std::int64_t winter, std::int64_t summer)
    {
        const std::optional<int64_t> january = windows_clock::ZoneOffsetAt(1610712000);
        const std::optional<int64_t> july = windows_clock::ZoneOffsetAt(1625140800);
        const std::string tz = WindowsTz();
        if ((tz != "<unset>" && !tz.empty()) || january != winter || july != summer) {
            ZOV_MISSING_PREREQUISITE("needs a process started with TZ unset or empty in a Windows zone like "
                << name << " (ctest runs it so); this one has TZ " << WindowsTz() << " in "
                << Narrow(windows_clock::ZoneKey()));
        }
    }
    static Tally JudgeByWindows() { return JudgeByWindowsClock(); }
};

class NewYork : public WindowsZone {
protected:
    void SetUp() override { RequireZone("America/New_York", -5 * 3600, -4 * 3600); }
};
class Berlin : public WindowsZone {
protected:
    void SetUp() override { RequireZone("Europe/Berlin", 3600, 2 * 3600); }
};
class Shanghai : public WindowsZone {
protected:
    void SetUp() override { RequireZone("Asia/Shanghai", 8 * 3600, 8 * 3600); }
};

// The rule changed in 2007: summer time from the first Sunday of April to the last Sunday of
// October until 2006, from the second Sunday of March to the first Sunday of November since.
TEST_F(NewYork, EachYearHasItsOwnRule)
{
    CheckTexts({
        {"2006-03-20 is standard time", 1142856000, u"2006-03-20 07:00:00"},
        {"2011-03-20 is summer time", 1300622400, u"2011-03-20 08:00:00"},
    });
    CheckRows({
        {"2006 second Sunday of March passes once", 2006, 3, 12, 2, 30, 0, 1142148600, Once},
        {"2006 skipped 02:30 gives 01:30", 2006, 4, 2, 2, 30, 0, 1143959400, Skipped},
        {"2006 03:00 after the skip", 2006, 4, 2, 3, 0, 0, 1143961200, Once},
        {"2006 repeated 01:30 gives the later", 2006, 10, 29, 1, 30, 0, 1162103400, Repeated},
        {"2006 first Sunday of November passes once", 2006, 11, 5, 1, 30, 0, 1162708200, Once},
        {"2011 skipped 02:30 gives 01:30", 2011, 3, 13, 2, 30, 0, 1299997800, Skipped},
        {"2011 03:00 after the skip", 2011, 3, 13, 3, 0, 0, 1299999600, Once},
        {"2011 repeated 01:30 gives the later", 2011, 11, 6, 1, 30, 0, 1320561000, Repeated},
        {"2021 summer noon", 2021, 7, 1, 12, 0, 0, 1625155200, Once},
    });
}

TEST_F(NewYork, AgreesWithWindows)
{
    const Tally tally = JudgeByWindows();
    EXPECT_GT(tally.repeated, 0);
    EXPECT_GT(tally.skipped, 0);
}

TEST_F(Berlin, SummerTime)
{
    CheckRows({
        {"skipped 02:30 gives 01:30", 2021, 3, 28, 2, 30, 0, 1616891400, Skipped},
        {"03:00 after the skip", 2021, 3, 28, 3, 0, 0, 1616893200, Once},
        {"repeated 02:30 gives the later", 2021, 10, 31, 2, 30, 0, 1635643800, Repeated},
        {"summer noon", 2021, 7, 1, 12, 0, 0, 1625133600, Once},
        {"winter noon", 2021, 1, 15, 12, 0, 0, 1610708400, Once},
    });
    // A flag of 0 reads the fields as standard time, a positive one as summer time.
    EXPECT_EQ(CTimeValue(2021, 7, 1, 12, 0, 0, 0).GetSeconds(), 1625133600 + 3600);
    EXPECT_EQ(CTimeValue(2021, 1, 15, 12, 0, 0, 1).GetSeconds(), 1610708400 - 3600);
}

TEST_F(Berlin, AgreesWithWindows)
{
    const Tally tally = JudgeByWindows();
    EXPECT_GT(tally.repeated, 0);
    EXPECT_GT(tally.skipped, 0);
}

TEST_F(Shanghai, NoSummerTime)
{
    CheckRows({
        {"2011-01-01", 2011, 1, 1, 0, 0, 0, 1293811200, Once},
        {"summer noon", 2011, 7, 1, 12, 0, 0, 1309492800, Once},
        {"last local time", 3001, 1, 1, 7, 59, 59, 32535215999, Once},
    });
    // No summer time anywhere near: a positive flag changes nothing.
    EXPECT_EQ(CTimeValue(2011, 7, 1, 12, 0, 0, 1).GetSeconds(), 1309492800);
    CheckTexts({{"epoch", 0, u"1970-01-01 08:00:00"}, {"int32 max", 2147483647, u"2038-01-19 11:14:07"}});
}

TEST_F(Shanghai, AgreesWithWindows)
{
    const Tally tally = JudgeByWindows();
    EXPECT_EQ(tally.repeated, 0);
    EXPECT_EQ(tally.skipped, 0);
}

// ------------------------------------------------------------------------------------------------
// Windows zones whose rule changes at a New Year, loaded by name

// Both sides answer for the named zone: the time value's host zone (before the process's first
// conversion) and the reference.
void UseZone(const wchar_t* key)
{
    ASSERT_TRUE(host_zone::UseWindowsZone(key)) << "Windows lists no " << Narrow(std::wstring(key));
    ASSERT_TRUE(windows_clock::UseZone(key));
}

// São Paulo, "E. South America Standard Time": Windows' 2018 rule has summer time from the first
// Sunday of November to the third Sunday of February, its 2019 rule from the first Tuesday of
// January (1 January 00:00) to the third Sunday of February, and none after. The clock kept summer
// time (UTC-2) across the New Year until 2019-02-17 00:00, then UTC-3 (the tz database).
class SaoPaulo : public testing::Test {
protected:
    void SetUp() override { UseZone(L"E. South America Standard Time"); }
};

TEST_F(SaoPaulo, SummerTimeAcrossTheNewYear)
{
    CheckTexts({
        {"2019-01-01 00:00 UTC is summer time", 1546300800, u"2018-12-31 22:00:00"},
        {"the last summer second of 2018", 1546307999, u"2018-12-31 23:59:59"},
        {"the first second of 2019", 1546308000, u"2019-01-01 00:00:00"},
        {"the first hour of 2019 is summer time", 1546309800, u"2019-01-01 00:30:00"},
        {"standard time from 17 February", 1550372400, u"2019-02-17 00:00:00"},
    });
    CheckRows({
        {"2018-12-31 23:30 passes once", 2018, 12, 31, 23, 30, 0, 1546306200, Once},
        {"2019-01-01 00:00 passes once", 2019, 1, 1, 0, 0, 0, 1546308000, Once},
        {"2019-01-01 00:30 passes once", 2019, 1, 1, 0, 30, 0, 1546309800, Once},
        {"2018 skipped 00:30 gives 23:30", 2018, 11, 4, 0, 30, 0, 1541298600, Skipped},
        {"2019 repeated 23:30 gives the later", 2019, 2, 16, 23, 30, 0, 1550370600, Repeated},
        {"no summer time in November 2019", 2019, 11, 10, 12, 0, 0, 1573398000, Once},
    });
}

TEST_F(SaoPaulo, AgreesWithWindows)
{
    const Tally tally = JudgeByWindowsClock();
    EXPECT_GT(tally.repeated, 0);
    EXPECT_GT(tally.skipped, 0);
}

// Moscow, "Russian Standard Time": Windows' 2013 rule is UTC+4 all year; its 2014 rule is UTC+3
// with "summer time" (UTC+4) from 1 January 00:00 to the last Sunday of October. The clock stayed
// at UTC+4 across the New Year and went back to UTC+3 on 2014-10-26 02:00 (the tz database).
class Moscow : public testing::Test {
protected:
    void SetUp() override { UseZone(L"Russian Standard Time"); }
};

TEST_F(Moscow, NoChangeAtTheNewYear)
{
    CheckTexts({
        {"the last second of 2013", 1388519999, u"2013-12-31 23:59:59"},
        {"the first second of 2014", 1388520000, u"2014-01-01 00:00:00"},
        {"the first hour of 2014", 1388521800, u"2014-01-01 00:30:00"},
        {"2014-01-01 00:00 UTC", 1388534400, u"2014-01-01 04:00:00"},
        {"after the change back", 1414288800, u"2014-10-26 05:00:00"},
    });
    CheckRows({
        {"2013-12-31 23:30 passes once", 2013, 12, 31, 23, 30, 0, 1388518200, Once},
        {"2014-01-01 00:30 passes once", 2014, 1, 1, 0, 30, 0, 1388521800, Once},
        {"2014 repeated 01:30 gives the later", 2014, 10, 26, 1, 30, 0, 1414276200, Repeated},
    });
}

TEST_F(Moscow, AgreesWithWindows)
{
    const Tally tally = JudgeByWindowsClock();
    EXPECT_GT(tally.repeated, 0);
    EXPECT_GT(tally.skipped, 0);
}

// Dhaka, "Bangladesh Standard Time": Windows' 2009 rule ends summer time (UTC+7) on the last
// Thursday of December at 23:59:59.999, and 2010 has none: the clock went back from 24:00 to 23:00
// on 2009-12-31 (the tz database), so the last hour of 2009 is shown twice, the New Year once.
// Judged by the table alone: Wine reads a change's time to the minute (see kWineMisreadings).
class Dhaka : public testing::Test {
protected:
    void SetUp() override { UseZone(L"Bangladesh Standard Time"); }
};

TEST_F(Dhaka, TheLastHourOf2009Twice)
{
    CheckTexts({
        {"the last summer second", 1262278799, u"2009-12-31 23:59:59"},
        {"back to 23:00", 1262278800, u"2009-12-31 23:00:00"},
        {"the New Year", 1262282400, u"2010-01-01 00:00:00"},
    });
    CheckRows({
        {"repeated 23:30 gives the later", 2009, 12, 31, 23, 30, 0, 1262280600, Repeated},
        {"2010-01-01 00:00 passes once", 2010, 1, 1, 0, 0, 0, 1262282400, Once},
        {"2010-01-01 00:30 passes once", 2010, 1, 1, 0, 30, 0, 1262284200, Once},
    });
}

// Every zone Windows lists, around every New Year from 1971 to 2040: the host zone's offset at
// instants from 15 hours before to 15 hours after the New Year in UTC (every 1201 seconds) and
// around the first instant of the local year, against Windows' own answer by the local year's rule.
// Where Wine's own functions misread Windows' rules, Windows' answer comes from the rule as
// Windows documents it: the offset at the first instant where Wine differs.
struct WineMisreading {
    const wchar_t* key;
    int year;
    int64_t instant;
    int64_t offset;
};
constexpr WineMisreading kWineMisreadings[] = {
    // Summer time ends at 2009-12-31 23:59:59.999; Wine reads a change's time to the minute.
    {L"Bangladesh Standard Time", 2010, 1262278799, 7 * 3600}, // 2009-12-31 16:59:59 UTC
    // The year's summer time ends in January, the month it began in, and does not start again:
    // Wine takes two changes in one month for a southern year, summer time to its end.
    {L"Fiji Standard Time", 2022, 1640937600, 12 * 3600}, // 2021-12-31 08:00 UTC
    {L"Tonga Standard Time", 2003, 1041321600, 13 * 3600}, // 2002-12-31 08:00 UTC
    {L"Tonga Standard Time", 2018, 1514707200, 13 * 3600}, // 2017-12-31 08:00 UTC
    // 2005 begins in standard time (StandardDate on 1 January 00:00) an hour behind 2004's end;
    // Wine compares the year's first hour, still 2004 in standard time, with 2004's calendar.
    {L"Georgian Standard Time", 2005, 1104523272, 3 * 3600}, // 2004-12-31 20:01:12 UTC
};

TEST(EveryWindowsZone, AroundEveryNewYear)
{
    const std::vector<std::wstring> keys = windows_clock::ZoneKeys();
    ASSERT_GT(keys.size(), 100u) << "Windows lists too few zones";
    int newYears = 0;
    int changes = 0;
    std::vector<std::string> wrong;
    for (const std::wstring& key : keys) {
        ASSERT_TRUE(host_zone::UseWindowsZone(key) && windows_clock::UseZone(key)) << Narrow(key);
        for (int year = 1971; year <= 2040; ++year) {
            ++newYears;
            changes += windows_clock::RuleChangesAt(year) ? 1 : 0;
            const auto misread = std::find_if(std::begin(kWineMisreadings), std::end(kWineMisreadings),
                [&](const WineMisreading& m) { return m.key == key && m.year == year; });
            if (misread != std::end(kWineMisreadings)) {
                const std::optional<host_zone::LocalTime> local = host_zone::LocalTimeAt(misread->instant);
                if (!local || local->utcOffset != misread->offset)
                    wrong.push_back(Narrow(key) + " " + std::to_string(year) + ": at "
                        + Narrow(TextOf(misread->instant)) + " UTC offset "
                        + (local ? std::to_string(local->utcOffset) : "none") + ", Windows' rule "
                        + std::to_string(misread->offset));
                continue;
            }
            const int64_t newYear = calendar::YearStart(year);
            const std::optional<int64_t> start = windows_clock::LocalYearStart(year);
            ASSERT_TRUE(start) << Narrow(key) << " " << year << ": Windows gives no start of the year";
            std::vector<int64_t> instants;
            for (int64_t t = newYear - 15 * 3600; t <= newYear + 15 * 3600; t += 1201)
                instants.push_back(t);
            for (const int64_t after : {-3601, -1, 0, 1, 1799, 3599, 3600, 7199})
                instants.push_back(*start + after);
            for (const int64_t t : instants) {
                const std::optional<int64_t> expected = windows_clock::ZoneOffsetAt(t);
                const std::optional<host_zone::LocalTime> local = host_zone::LocalTimeAt(t);
                ASSERT_TRUE(expected)
                    << Narrow(key) << ": Windows cannot say, at " << Narrow(TextOf(t)) << " UTC";
                if (!local || local->utcOffset != *expected) {
                    wrong.push_back(Narrow(key) + " " + std::to_string(year) + ": at " + Narrow(TextOf(t))
                        + " UTC offset " + (local ? std::to_string(local->utcOffset) : "none") + ", Windows "
                        + std::to_string(*expected));
                    break;
                }
            }
        }
    }
    std::string list;
    for (const std::string& line : wrong)
        list += line + "\n";
    std::printf("%d zones, %d New Years (%d between years whose rules differ), %zu wrong\n",
        static_cast<int>(keys.size()), newYears, changes, wrong.size());
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " of " << newYears << " New Years wrong:\n" << list;
}

// The tz database around every New Year, for Windows zones of the same places: a reference that
// shares nothing with the time value (tz_new_years.inc, made by tz_new_years.py with Python's
// zoneinfo). It serves where Windows' rules and the tz database agree on the weeks around the New
// Year: at every hour from the year before's 1 December to the year's 1 February, Windows' answer by
// the rule of the year the hour lies in (within 16 hours of the New Year, where the local year
// decides between two rules, only the hours both rules agree on) is the tz database's. There, the
// time value's offset at every instant from 15 hours before to 15 hours after the New Year in UTC
// (every 601 seconds) and a second on either side of each change is the tz database's.
struct TzNewYear {
    const wchar_t* key;
    const char* zone;
    int year;
    int64_t offset; // at the year before's 1 December 00:00 UTC
    std::vector<std::pair<int64_t, int64_t>> changes; // instant, offset from then on
};

const std::vector<TzNewYear>& TzNewYears()
{
    static const std::vector<TzNewYear> rows = {
#include "tz_new_years.inc"
    };
    return rows;
}

int64_t TzOffsetAt(const TzNewYear& row, int64_t t)
{
    int64_t offset = row.offset;
    for (const auto& [instant, after] : row.changes)
        if (t >= instant)
            offset = after;
    return offset;
}

bool WindowsAgreesWithTz(const TzNewYear& row)
{
    const int64_t newYear = calendar::YearStart(row.year);
    const int64_t first = calendar::DaysFromCivil(row.year - 1, 12, 1) * kDay;
    const int64_t last = calendar::DaysFromCivil(row.year, 2, 1) * kDay;
    for (int64_t t = first; t < last; t += 3600) {
        const std::optional<int64_t> before = windows_clock::OffsetByRuleOf(row.year - 1, t);
        const std::optional<int64_t> after = windows_clock::OffsetByRuleOf(row.year, t);
        if (!before || !after)
            return false;
        std::optional<int64_t> windows;
        if (t < newYear - 16 * 3600)
            windows = before;
        else if (t > newYear + 16 * 3600)
            windows = after;
        else if (*before == *after)
            windows = before;
        if (windows && *windows != TzOffsetAt(row, t))
            return false;
    }
    return true;
}

TEST(TzDatabase, AroundEveryNewYearWhereWindowsAgrees)
{
    const std::vector<std::wstring> listed = windows_clock::ZoneKeys();
    const std::set<std::wstring> keys(listed.begin(), listed.end());
    std::set<std::string> judged;
    int passedOver = 0;
    std::vector<std::string> wrong;
    const std::wstring* current = nullptr;
    for (const TzNewYear& row : TzNewYears()) {
        const std::string name = std::string(row.zone) + " " + std::to_string(row.year);
        ASSERT_TRUE(keys.count(row.key)) << "Windows lists no " << Narrow(std::wstring(row.key));
        if (current == nullptr || *current != row.key) {
            ASSERT_TRUE(host_zone::UseWindowsZone(row.key) && windows_clock::UseZone(row.key)) << name;
            current = &*keys.find(row.key);
        }
        if (!WindowsAgreesWithTz(row)) {
            ++passedOver;
            continue;
        }
        judged.insert(name);
        std::vector<int64_t> instants;
        const int64_t newYear = calendar::YearStart(row.year);
        for (int64_t t = newYear - 15 * 3600; t <= newYear + 15 * 3600; t += 601)
            instants.push_back(t);
        for (const auto& change : row.changes)
            for (const int64_t t : {change.first - 1, change.first, change.first + 1})
                instants.push_back(t);
        for (const int64_t t : instants) {
            const std::optional<host_zone::LocalTime> local = host_zone::LocalTimeAt(t);
            if (!local || local->utcOffset != TzOffsetAt(row, t)) {
                wrong.push_back(name + ": at " + Narrow(TextOf(t)) + " UTC offset "
                    + (local ? std::to_string(local->utcOffset) : "none") + ", the tz database "
                    + std::to_string(TzOffsetAt(row, t)));
                break;
            }
        }
    }
    std::string list;
    for (const std::string& line : wrong)
        list += line + "\n";
    std::printf("%zu New Years judged by the tz database, %d where Windows' rules differ from it\n",
        judged.size(), passedOver);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " New Years wrong:\n" << list;
    // The New Years the hand-written tables above pin are among those judged.
    for (const char* pinned : {"America/Sao_Paulo 2019", "Europe/Moscow 2014", "Asia/Dhaka 2010"})
        EXPECT_TRUE(judged.count(pinned)) << pinned << " was not judged: Windows' rules differ there";
}

// ------------------------------------------------------------------------------------------------
// TZ set: as the C runtime reads it

class RuntimeTz : public testing::Test {
protected:
    static void RequireTz(const char* tz)
    {
        if (WindowsTz() != tz) {
            ZOV_MISSING_PREREQUISITE("needs a process started with TZ "
                << tz << " (ctest runs it so); this one has TZ " << WindowsTz());
        }
    }
};

class RuntimeCst8 : public RuntimeTz {
protected:
    void SetUp() override { RequireTz("CST-8"); }
};
class RuntimeUsEastern : public RuntimeTz {
protected:
    void SetUp() override { RequireTz("EST5EDT"); }
};
class RuntimeZoneName : public RuntimeTz {
protected:
    void SetUp() override { RequireTz("Asia/Shanghai"); }
};

// Eight hours east, whatever the Windows zone: the span's edges, the runtime's years and beyond.
TEST_F(RuntimeCst8, EightHoursEast)
{
    CheckRows({
        {"2011-01-01", 2011, 1, 1, 0, 0, 0, 1293811200, Once},
        {"epoch", 1970, 1, 1, 8, 0, 0, 0, Once},
        {"int32 max", 2038, 1, 19, 11, 14, 7, 2147483647, Once},
        {"last second of 3000", 3000, 12, 31, 23, 59, 59, 32535187199, Once},
        {"last local time", 3001, 1, 1, 7, 59, 59, 32535215999, Once},
    });
    CheckTexts(
        {{"epoch", 0, u"1970-01-01 08:00:00"}, {"last local time", 32535215999, u"3001-01-01 07:59:59"},
            {"beyond the last local time", 32535216000, u""}});
    try {
        (void)CTimeValue(3001, 1, 1, 8, 0, 0, -1);
        ADD_FAILURE() << "3001-01-01 08:00:00 converted";
    } catch (const COleException& e) {
        EXPECT_EQ(e.GetCode(), E_INVALIDARG);
    }
    const Tally tally = JudgeAcrossTheYears(windows_clock::RuntimeOffsetAt, false);
    EXPECT_EQ(tally.repeated + tally.skipped, 0);
}

// The runtime's summer time for EST5EDT follows the United States' rule of each year.
TEST_F(RuntimeUsEastern, AgreesWithTheRuntime)
{
    CheckRows({
        {"summer noon", 2021, 7, 1, 12, 0, 0, 1625155200, Once},
        {"winter noon", 2021, 1, 15, 12, 0, 0, 1610730000, Once},
        {"2011 skipped 02:30 gives 01:30", 2011, 3, 13, 2, 30, 0, 1299997800, Skipped},
        {"2011 repeated 01:30 gives the later", 2011, 11, 6, 1, 30, 0, 1320561000, Repeated},
    });
    const Tally tally = JudgeAcrossTheYears(windows_clock::RuntimeOffsetAt, false);
    EXPECT_GT(tally.repeated, 0);
    EXPECT_GT(tally.skipped, 0);
}

// A zone name the runtime cannot read (it would give offset 0 with summer time): UTC, no summer
// time, whatever the Windows zone.
TEST_F(RuntimeZoneName, IsUtcWithoutSummerTime)
{
    CheckRows({
        {"summer noon", 2011, 7, 1, 12, 0, 0, 1309521600, Once},
        {"epoch", 1970, 1, 1, 0, 0, 0, 0, Once},
        {"largest value", 3001, 1, 1, 7, 59, 59, 32535244799, Once},
    });
    EXPECT_EQ(CTimeValue(2011, 7, 1, 12, 0, 0, 1).GetSeconds(), 1309521600);
    CheckTexts({{"summer noon", 1309521600, u"2011-07-01 12:00:00"}, {"epoch", 0, u"1970-01-01 00:00:00"}});
}

} // namespace
