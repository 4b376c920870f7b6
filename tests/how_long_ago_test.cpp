// How far an instant lies from a clock the test sets, at the boundaries of each unit.

#include "search/HowLongAgo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::int64_t kNow = 1700000000123; // milliseconds
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kDay = 86400 * kSecond;

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

TEST(HowLongAgo, TheLargestUnitReachedRoundedDown)
{
    const struct {
        std::int64_t offset; // from now, milliseconds
        const char16_t* text;
    } rows[] = {
        {0, u""},
        {999, u""}, // below a second: the current time
        {-999, u""},
        {1000, u"1 秒后"},
        {-1000, u"1 秒前"},
        {-1999, u"1 秒前"}, // whole seconds, cut towards zero
        {-59 * kSecond, u"59 秒前"},
        {-60 * kSecond, u"1 分钟前"},
        {-61 * kSecond, u"约 1 分钟前"},
        {-3599 * kSecond, u"约 59 分钟前"},
        {-3600 * kSecond, u"1 小时前"},
        {3 * 3600 * kSecond, u"3 小时后"},
        {3 * 3600 * kSecond + 500, u"3 小时后"},
        {-(kDay - kSecond), u"约 23 小时前"},
        {-kDay, u"1 天前"},
        {-29 * kDay, u"29 天前"},
        {-(30 * kDay - kSecond), u"约 29 天前"},
        {-30 * kDay, u"约 1 个月前"}, // months and years vary: always about
        {-364 * kDay, u"约 12 个月前"},
        {-365 * kDay, u"约 1 年前"},
        {366 * kDay, u"约 1 年后"},
        // 1293811200 seen from 2027-01-01 00:00:00 UTC: 16 years and 4 leap days
        {1293811200 * kSecond - 1798761600 * kSecond, u"约 16 年前"},
        {32535244799 * kSecond - kNow, u"约 977 年后"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Utf8(HowLongAgo(kNow + row.offset, kNow)), Utf8(row.text)) << row.offset << " ms";
}

} // namespace
