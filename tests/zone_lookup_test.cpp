// Zone names in queries, from the table made from ICU when the service was built. The names and
// the zones they answer with are CLDR's (the exemplar cities) and the tz database's; names that
// differ between ICU versions (72 here, 76 in Debian 13) are left out.

#include "search/ZoneLookup.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

struct Row {
    const char16_t* name;
    const char* id; // nullptr: no answer
    const char* chinese;
};

const Row kRows[] = {
    // tz names in any case, links too
    {u"Asia/Tokyo", "Asia/Tokyo", "东京"},
    {u"asia/tokyo", "Asia/Tokyo", "东京"},
    {u"ASIA/TOKYO", "Asia/Tokyo", "东京"},
    {u"UTC", "UTC", ""},
    {u"utc", "UTC", ""},
    {u"Asia/Calcutta", "Asia/Calcutta", "加尔各答"},
    {u"America/Ciudad_Juarez", "America/Ciudad_Juarez", nullptr},
    // English cities: spaces or underscores, any case, accents optional
    {u"tokyo", "Asia/Tokyo", "东京"},
    {u"Tokyo", "Asia/Tokyo", "东京"},
    {u"new york", "America/New_York", "纽约"},
    {u"New_York", "America/New_York", "纽约"},
    {u"NEW YORK", "America/New_York", "纽约"},
    {u"sao paulo", "America/Sao_Paulo", "圣保罗"},
    {u"são paulo", "America/Sao_Paulo", "圣保罗"},
    {u"SÃO PAULO", "America/Sao_Paulo", "圣保罗"},
    {u"bogotá", "America/Bogota", nullptr},
    {u"kathmandu", "Asia/Kathmandu", "加德满都"},
    {u"kolkata", "Asia/Kolkata", "加尔各答"},
    {u"london", "Europe/London", "伦敦"},
    {u"lord howe", "Australia/Lord_Howe", nullptr},
    // Chinese cities, optionally followed by 时间; Beijing for Shanghai's zone
    {u"东京", "Asia/Tokyo", "东京"},
    {u"东京时间", "Asia/Tokyo", "东京"},
    {u"纽约", "America/New_York", "纽约"},
    {u"伦敦", "Europe/London", "伦敦"},
    {u"圣保罗", "America/Sao_Paulo", "圣保罗"},
    {u"加德满都", "Asia/Kathmandu", "加德满都"},
    {u"加尔各答", "Asia/Kolkata", "加尔各答"},
    {u"上海", "Asia/Shanghai", "上海"},
    {u"北京", "Asia/Shanghai", "上海"},
    {u"北京时间", "Asia/Shanghai", "上海"},
    // nothing: cut short, misspelt, padded, or no name at all
    {u"tok", nullptr, nullptr},
    {u"new yor", nullptr, nullptr},
    {u"newyork", nullptr, nullptr},
    {u" tokyo", nullptr, nullptr},
    {u"Asia/Tokyo/", nullptr, nullptr},
    {u"Asia/Tokyo时间", nullptr, nullptr},
    {u"东", nullptr, nullptr},
    {u"时间", nullptr, nullptr},
    {u"firefox", nullptr, nullptr},
    {u"", nullptr, nullptr},
    {u"\xD83D\xDE00", nullptr, nullptr},
};

TEST(ZoneLookup, NamesAnswerWithTheirZone)
{
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        // The name typed is UTF-16; the row's number finds it in the table above.
        SCOPED_TRACE("row " + std::to_string(i) + " of kRows");
        const std::optional<NamedZone> zone = LookUpZone(row.name);
        if (row.id == nullptr) {
            EXPECT_FALSE(zone.has_value()) << "answers " << zone->id;
            continue;
        }
        ASSERT_TRUE(zone.has_value());
        EXPECT_EQ(zone->id, row.id);
        if (row.chinese != nullptr) {
            EXPECT_EQ(zone->chinese, row.chinese);
        }
    }
}

// Lord Howe's Chinese name is ICU's own, whichever version: 豪勋爵 (72) or 豪勋爵岛 (76).
TEST(ZoneLookup, ChineseNamesAreTheSystemIcus)
{
    const std::optional<NamedZone> zone = LookUpZone(u"Australia/Lord_Howe");
    ASSERT_TRUE(zone.has_value());
    EXPECT_TRUE(zone->chinese == "豪勋爵" || zone->chinese == "豪勋爵岛") << zone->chinese;
    ASSERT_TRUE(LookUpZone(u"豪勋爵").has_value() || LookUpZone(u"豪勋爵岛").has_value());
}

} // namespace
