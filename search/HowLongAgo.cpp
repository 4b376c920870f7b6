/*
 * Turns the gap between two instants into a short Chinese phrase: its sign picks the suffix, its
 * size the unit and count.
 */
#include "search/HowLongAgo.h"

#include <string>

std::u16string HowLongAgo(std::int64_t instantMilliseconds, std::int64_t nowMilliseconds)
{
    const std::int64_t difference = (instantMilliseconds - nowMilliseconds) / 1000;
    const std::int64_t distance = difference < 0 ? -difference : difference;
    if (distance == 0)
        return {};
    constexpr std::int64_t kDay = 86400;
    constexpr struct {
        std::int64_t seconds;
        const char16_t* name;
        bool exact; // a whole count of it says the distance exactly
    } kUnits[] = {
        {365 * kDay, u"年", false},
        {30 * kDay, u"个月", false},
        {kDay, u"天", true},
        {3600, u"小时", true},
        {60, u"分钟", true},
        {1, u"秒", true},
    };
    // Rows must stay in descending order, since the first unit that fits wins.
    for (const auto& unit : kUnits) {
        if (distance < unit.seconds)
            continue;
        const std::int64_t count = distance / unit.seconds;
        const std::string digits = std::to_string(count);
        // For 5400 seconds the hour row gives count 1 and rest 1800, so the text starts with "约 ";
        // 7200 gives exactly 2 and no prefix.
        std::u16string text = unit.exact && distance % unit.seconds == 0 ? u"" : u"约 ";
        // Decimal digits are ASCII, so each char widens to one UTF-16 unit.
        text.append(digits.begin(), digits.end());
        text += u" ";
        text += unit.name;
        text += difference < 0 ? u"前" : u"后";
        return text;
    }
    return {};
}
