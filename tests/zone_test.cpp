// Zones named by the caller (time/Zone.h): read from their zone files, converting by the same
// three rules as the process's zone, which stays as TZ says (CTest runs this with TZ=CST-8).
// Expected values from Python's zoneinfo (local times read with fold=1: the later instant of a
// repeated time, the offset after the change for a skipped one) and, for the zones counting leap
// seconds, from GNU date with TZ=right/...; time_value_sweep checks every zone against the C
// library besides.

#include "time/TimeValue.h"
#include "time/Zone.h"
#include "time/ZoneFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::string ZoneDirectory()
{
    const char* dir = std::getenv("TZDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
}

std::string FileBytes(const std::string& name)
{
    std::ifstream in(ZoneDirectory() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<CZone> Named(const char* name)
{
    std::unique_ptr<CZone> zone = CZone::Load(name);
    if (zone == nullptr)
        ADD_FAILURE() << name << " cannot be loaded from " << ZoneDirectory() << ": install tzdata";
    return zone;
}

struct LocalRow {
    const char* zone;
    int fields[6];
    std::int64_t instant;
    LocalTimeRule rule;
    const char16_t* text; // the instant's local time
};

const LocalRow kLocalRows[] = {
    {"Asia/Tokyo", {2011, 1, 1, 9, 0, 0}, 1293840000, LocalTimeRule::Once, u"2011-01-01 09:00:00"},
    {"Asia/Tokyo", {2025, 3, 9, 9, 0, 0}, 1741478400, LocalTimeRule::Once, u"2025-03-09 09:00:00"},
    // +05:30 became +05:45 at 1986-01-01 00:00
    {"Asia/Kathmandu", {1986, 1, 1, 0, 5, 0}, 504901200, LocalTimeRule::Skipped, u"1985-12-31 23:50:00"},
    {"Asia/Kathmandu", {2011, 1, 1, 5, 45, 0}, 1293840000, LocalTimeRule::Once, u"2011-01-01 05:45:00"},
    // a shift of 30 minutes, both ways
    {"Australia/Lord_Howe", {2024, 10, 6, 2, 10, 0}, 1728141000, LocalTimeRule::Skipped,
        u"2024-10-06 01:40:00"},
    {"Australia/Lord_Howe", {2024, 4, 7, 1, 45, 0}, 1712416500, LocalTimeRule::Repeated,
        u"2024-04-07 01:45:00"},
    // the southern hemisphere: summer time across the new year, changes at midnight
    {"America/Sao_Paulo", {2018, 11, 4, 0, 30, 0}, 1541298600, LocalTimeRule::Skipped,
        u"2018-11-03 23:30:00"},
    {"America/Sao_Paulo", {2018, 2, 17, 23, 30, 0}, 1518921000, LocalTimeRule::Repeated,
        u"2018-02-17 23:30:00"},
    {"America/New_York", {2011, 3, 13, 2, 30, 0}, 1299997800, LocalTimeRule::Skipped, u"2011-03-13 01:30:00"},
    {"America/New_York", {2011, 11, 6, 1, 30, 0}, 1320561000, LocalTimeRule::Repeated,
        u"2011-11-06 01:30:00"},
    // years past the file's table: its rule string
    {"America/New_York", {2999, 3, 10, 2, 30, 0}, 32478042600, LocalTimeRule::Skipped,
        u"2999-03-10 01:30:00"},
    {"Europe/Berlin", {2999, 10, 27, 2, 30, 0}, 32497983000, LocalTimeRule::Repeated, u"2999-10-27 02:30:00"},
    // winter time as daylight-saving time with a negative shift
    {"Europe/Dublin", {2020, 10, 25, 1, 30, 0}, 1603589400, LocalTimeRule::Repeated, u"2020-10-25 01:30:00"},
    // a whole day skipped
    {"Pacific/Apia", {2011, 12, 30, 12, 0, 0}, 1325196000, LocalTimeRule::Skipped, u"2011-12-29 12:00:00"},
    {"Asia/Shanghai", {1970, 1, 1, 8, 0, 0}, 0, LocalTimeRule::Once, u"1970-01-01 08:00:00"},
    // leap seconds counted: GNU date gives 2024-01-01 01:00:00 for 1704067227
    {"right/Europe/Berlin", {2024, 1, 1, 1, 0, 0}, 1704067227, LocalTimeRule::Once, u"2024-01-01 01:00:00"},
};

class NamedLocalTime : public testing::TestWithParam<LocalRow> { };

TEST_P(NamedLocalTime, ReadsByTheThreeRulesAndShowsTheInstant)
{
    const LocalRow& row = GetParam();
    const std::unique_ptr<CZone> zone = Named(row.zone);
    ASSERT_NE(zone, nullptr);
    const int* f = row.fields;
    const LocalTimeReading reading = ReadLocalTime(*zone, f[0], f[1], f[2], f[3], f[4], f[5]);
    EXPECT_EQ(reading.value.GetSeconds(), row.instant);
    EXPECT_EQ(reading.rule, row.rule);
    EXPECT_EQ(CTimeValue(row.instant).FormatTime(TIME_TEXT_FORMAT, *zone), row.text);
}

INSTANTIATE_TEST_SUITE_P(Zone, NamedLocalTime, testing::ValuesIn(kLocalRows));

struct InstantRow {
    const char* zone;
    std::int64_t instant;
    const char16_t* text;
};

const InstantRow kInstantRows[] = {
    {"America/New_York", 1293811200, u"2010-12-31 11:00:00"},
    {"Asia/Kathmandu", 1293811200, u"2010-12-31 21:45:00"},
    {"Australia/Lord_Howe", 1293811200, u"2011-01-01 03:00:00"},
    {"America/Sao_Paulo", 2147483648, u"2038-01-19 00:14:08"},
    // the span's end: east of UTC the local time passes 3001-01-01 07:59:59 first
    {"Europe/Berlin", 32535244799, u""},
    {"Europe/Berlin", 32535241199, u"3001-01-01 07:59:59"},
    {"America/New_York", 32535244799, u"3001-01-01 02:59:59"},
    {"Asia/Tokyo", -1, u""},
    // leap seconds (GNU date with TZ=right/...)
    {"right/Europe/Berlin", 1483228826, u"2017-01-01 00:59:60"},
    {"right/Europe/Berlin", 1483228827, u"2017-01-01 01:00:00"},
    {"right/Europe/Berlin", 78796800, u"1972-07-01 00:59:60"},
    {"right/America/New_York", 1483228826, u"2016-12-31 18:59:60"},
};

class NamedInstant : public testing::TestWithParam<InstantRow> { };

TEST_P(NamedInstant, ShowsTheZonesLocalTime)
{
    const InstantRow& row = GetParam();
    const std::unique_ptr<CZone> zone = Named(row.zone);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(CTimeValue(row.instant).FormatTime(TIME_TEXT_FORMAT, *zone), row.text);
}

INSTANTIATE_TEST_SUITE_P(Zone, NamedInstant, testing::ValuesIn(kInstantRows));

TEST(Zone, NamingOneLeavesTheProcesssZoneAndTzAsTheyWere)
{
    ASSERT_STREQ(std::getenv("TZ"), "CST-8") << "run by CTest, which sets TZ=CST-8";
    EXPECT_EQ(CTimeValue(1293811200).FormatTime(TIME_TEXT_FORMAT), u"2011-01-01 00:00:00");
    const std::unique_ptr<CZone> tokyo = Named("Asia/Tokyo");
    const std::unique_ptr<CZone> york = Named("America/New_York");
    ASSERT_TRUE(tokyo && york);
    EXPECT_EQ(CTimeValue(1293811200).FormatTime(TIME_TEXT_FORMAT, *york), u"2010-12-31 11:00:00");
    EXPECT_EQ(CTimeValue(1293811200).FormatTime(TIME_TEXT_FORMAT, *tokyo), u"2011-01-01 01:00:00");
    EXPECT_STREQ(std::getenv("TZ"), "CST-8");
    EXPECT_EQ(CTimeValue(1293811200).FormatTime(TIME_TEXT_FORMAT), u"2011-01-01 00:00:00");
    EXPECT_EQ(CTimeValue(2011, 1, 1, 0, 0, 0, -1).GetSeconds(), 1293811200);
    EXPECT_EQ(&CZone::Session().Cache(), &CZone::Session().Cache());
    EXPECT_EQ(tokyo->Name(), "Asia/Tokyo");
}

TEST(Zone, ConversionsFailAsTheProcesssZoneDoes)
{
    const std::unique_ptr<CZone> york = Named("America/New_York");
    ASSERT_NE(york, nullptr);
    const auto code = [&](int year, int month, int day, int hour) {
        try {
            (void)ReadLocalTime(*york, year, month, day, hour, 0, 0);
            return S_OK;
        } catch (const COleException& e) {
            return e.GetCode();
        }
    };
    EXPECT_EQ(code(1969, 12, 31, 19), S_OK); // the epoch, five hours west
    EXPECT_EQ(code(1969, 12, 31, 18), E_INVALIDARG);
    EXPECT_EQ(code(3001, 1, 1, 3), E_INVALIDARG); // past 3001-01-01 07:59:59 UTC
    EXPECT_EQ(code(2011, 13, 1, 0), E_FAIL);
}

TEST(Zone, NamesThatAreNoZoneFileLoadNothing)
{
    for (const char* name : {"", "Asia", "Asia/Nowhere", "/usr/share/zoneinfo/Asia/Tokyo", "../zoneinfo/UTC",
             "Asia/../Asia/Tokyo", "Asia//Tokyo", "Asia/Tokyo/", "zone1970.tab", "Asia/Tokyo\n", "tzdata.zi"})
        EXPECT_EQ(CZone::Load(name), nullptr) << '"' << name << '"';
    EXPECT_NE(CZone::Load("UTC"), nullptr);
    EXPECT_NE(CZone::Load("Etc/GMT-14"), nullptr);
}

// A real zone file spoilt in one place at a time: refused, never read past its end.
TEST(Zone, SpoiltZoneFilesAreRefused)
{
    const std::string good = FileBytes("Europe/Berlin");
    ASSERT_GT(good.size(), 100u) << "install tzdata";
    ASSERT_TRUE(CZoneFile::Parse(good).has_value());
    const auto spoilt = [&](std::size_t at, char byte) {
        std::string bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    // A count of a header starting at `header`: isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt.
    const auto count = [&](std::size_t header, int which) {
        const std::size_t at = header + 20 + 4 * static_cast<std::size_t>(which);
        std::size_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(good[at + i]);
        return value;
    };
    // The version 1 block, then the second header; its transition times, then their type indices.
    const std::size_t second
        = 44 + count(0, 3) * 5 + count(0, 4) * 6 + count(0, 5) + count(0, 2) * 8 + count(0, 1) + count(0, 0);
    const std::size_t times = second + 44;
    const std::size_t typeIndices = times + 8 * count(second, 3);
    const struct {
        const char* what;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"the header alone", good.substr(0, 44)},
        {"cut in the second block", good.substr(0, second + 60)},
        {"cut before the footer's end", good.substr(0, good.size() - 1)},
        {"another magic", spoilt(0, 'X')},
        {"an unknown version", spoilt(4, '9')},
        {"no types", spoilt(second + 20 + 4 * 4 + 3, 0)},
        {"a type index past the types", spoilt(typeIndices + 5, static_cast<char>(200))},
        {"transitions out of order", spoilt(times + 8 * 5, static_cast<char>(0x7F))},
        {"the second header of another version", spoilt(second + 4, '3')},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(CZoneFile::Parse(row.bytes).has_value()) << row.what;
    EXPECT_EQ(CZone::FromBytes("spoilt", rows[4].bytes), nullptr);
}

// The rule strings the tz database's files end with, read as the C library reads them: each
// instant is a change's first second, as GNU date shows it with TZ set to the rule.
TEST(Zone, RuleStrings)
{
    const struct {
        const char* rule;
        std::int64_t instant;
        std::int32_t offset;
        bool isdst;
    } rows[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 1299999600 - 1, -5 * 3600, false}, // 2011-03-13 07:00 UTC less a second
        {"EST5EDT,M3.2.0,M11.1.0", 1299999600, -4 * 3600, true},
        {"<+0545>-5:45", 0, 5 * 3600 + 45 * 60, false},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1728142200 - 1, 10 * 3600 + 1800,
            false}, // 2024-10-06 02:00 local
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1728142200, 11 * 3600, true},
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 1603587600 - 1, 3600, false}, // Dublin: summer is standard time
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 1603587600, 0, true},
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", 1711846800, -2 * 3600, true}, // 2024-03-30 22:00 local
        {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", 1711846800 - 1, -3 * 3600, false},
        {"IST-2IDT,M3.4.4/26,M10.5.0", 1711670400, 3 * 3600,
            true}, // 2024-03-29 02:00 local, a day past Thursday
        {"IST-2IDT,M3.4.4/26,M10.5.0", 1711670400 - 1, 2 * 3600, false},
    };
    for (const auto& row : rows) {
        const std::optional<CZoneRule> rule = CZoneRule::Parse(row.rule);
        ASSERT_TRUE(rule.has_value()) << row.rule;
        const CZoneRule::Reading reading = rule->At(row.instant);
        EXPECT_EQ(reading.offset, row.offset) << row.rule << " at " << row.instant;
        EXPECT_EQ(reading.isdst, row.isdst) << row.rule << " at " << row.instant;
    }
    for (const char* refused : {"", "ES5", "EST", "EST5EDT", "EST5EDT,M3.2.0", "EST5EDT,M13.2.0,M11.1.0",
             "EST5EDT,M3.6.0,M11.1.0", "EST5EDT,J0,J100", "EST5EDT,366,J100", "EST5EDT,M3.2.0/168,M11.1.0",
             "<AB>5", "EST25", "EST5EDT,M3.2.0,M11.1.0x", "XST24", "IST-24", "IST-23IDT,6,0",
             "IST-23IDT-24,6,0"})
        EXPECT_FALSE(CZoneRule::Parse(refused).has_value()) << refused;
}

} // namespace
