// How the exchange reads an integer out of a box's text.

#include "base/IntegerParse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The optional keeps a rejected text apart from a parsed zero, as in "-0" or "0x1F". The text is
// an owning string because some rows are built at run time by Repeat.
struct Row {
    const char* name;
    std::u16string text;
    std::optional<std::int32_t> value; // nullopt: rejected
};

std::u16string Repeat(char16_t c, std::size_t n)
{
    // Parentheses matter: braces would choose the initializer-list constructor and take n as a
    // character.
    return std::u16string(n, c);
}

// At least one ASCII digit must follow the optional sign directly. Skipped spaces count towards
// the 63 code units that are read: after 62 spaces the 5 is unit 63 and is read, after 63 it is
// unit 64 and the text has no digit left.
const Row kRows[] = {
    {"plain number", u"2011", 2011},
    {"leading spaces skipped", u"  42", 42},
    {"leading tab and newline skipped", u"\t\n42", 42},
    {"no-break space skipped", u"\u00A042", 42},
    {"ideographic space skipped", u"\u30002011", 2011},
    {"plus sign", u"+7", 7},
    {"minus zero", u"-0", 0},
    {"trailing letters ignored", u"12abc", 12},
    {"decimal point ends the number", u"1.9", 1},
    {"hex prefix is a zero then junk", u"0x1F", 0},
    {"second number ignored", u"3 4", 3},
    {"chinese unit after digits", u"2011年", 2011},
    {"full-width digit ends the number", u"12\uFF13", 12},
    {"empty", u"", std::nullopt},
    {"spaces only", u"   ", std::nullopt},
    {"letters", u"abc", std::nullopt},
    {"lone minus", u"-", std::nullopt},
    {"minus space five", u"- 5", std::nullopt},
    {"two signs", u"+-5", std::nullopt},
    {"full-width digits", u"\uFF11\uFF12", std::nullopt},
    {"full-width minus is no sign", u"\uFF0D5", std::nullopt},
    {"figure space is no white space", u"\u20075", std::nullopt},
    {"largest value", u"2147483647", 2147483647},
    {"smallest value", u"-2147483648", -2147483647 - 1},
    {"one past the largest is rejected, not wrapped", u"2147483648", std::nullopt},
    {"all ones is rejected, not -1", u"4294967295", std::nullopt},
    {"two to the 32 is rejected, not 0", u"4294967296", std::nullopt},
    {"one below the smallest is rejected", u"-2147483649", std::nullopt},
    {"eleven nines rejected", u"99999999999", std::nullopt},
    {"leading zeros do not overflow", u"000000000000000000002011", 2011},
    {"63 spaces then a digit: the digit is never read", Repeat(u' ', 63) + u"5", std::nullopt},
    {"62 spaces then a digit", Repeat(u' ', 62) + u"5", 5},
};

TEST(ParseInt32, FollowsTheExchangeRules)
{
    // EXPECT_EQ does not stop the loop, so one run reports each failing row by name.
    for (const Row& row : kRows)
        EXPECT_EQ(ParseInt32(row.text), row.value) << row.name;
}

TEST(ParseInt64, TakesTimestampsBeyond32BitsAndRejectsBeyond64)
{
    EXPECT_EQ(ParseInt64(u"2147483648"), 2147483648LL);
    EXPECT_EQ(ParseInt64(u"32535215999"), 32535215999LL);
    EXPECT_EQ(ParseInt64(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseInt64(u"-9223372036854775808"), INT64_MIN);
    // Two to the 63, one past the largest; wrapped, it would come out as INT64_MIN.
    EXPECT_EQ(ParseInt64(u"9223372036854775808"), std::nullopt);
    EXPECT_EQ(ParseInt64(u"-9223372036854775809"), std::nullopt);
    // Two to the 64, which would wrap to 0.
    EXPECT_EQ(ParseInt64(u"18446744073709551616"), std::nullopt);
    EXPECT_EQ(ParseInt64(u" -12xyz"), -12);
}

// The 7 is unit 63 and the 9 unit 64; reading one unit further would give 79.
TEST(ParseInt64, ReadsOnlyTheFirst63CodeUnits)
{
    // 63 digits of 1 would overflow; the 64th character is never looked at.
    EXPECT_EQ(ParseInt64(Repeat(u'0', 62) + u"7" + u"9"), 7);
    // The cut does not rescue this one: the 63 ones left are far more than the 19 digits of
    // INT64_MAX.
    EXPECT_EQ(ParseInt64(Repeat(u'1', 70)), std::nullopt);
}

TEST(FormatInt, WritesPlainDecimal)
{
    // The longest result, INT64_MIN, takes 20 characters: a sign and 19 digits. Each result is
    // compared before the next call gets the same buffer.
    char16_t buffer[24];
    EXPECT_EQ(FormatInt(0, buffer), u"0");
    EXPECT_EQ(FormatInt(2011, buffer), u"2011");
    EXPECT_EQ(FormatInt(-2147483648LL, buffer), u"-2147483648");
    EXPECT_EQ(FormatInt(INT64_MIN, buffer), u"-9223372036854775808");
    EXPECT_EQ(FormatInt(INT64_MAX, buffer), u"9223372036854775807");
}

TEST(FormatInt, RoundTripsThroughTheParser)
{
    char16_t buffer[24];
    // The values include both ends of 64 bits and the first numbers outside 32 bits on either
    // side. The element type is spelled out because INT64_MIN and the LL literals can differ in
    // type, which would defeat deduction.
    for (const std::int64_t v : std::initializer_list<std::int64_t> {
             INT64_MIN, -2147483649LL, -1LL, 0LL, 1LL, 2147483648LL, 32535244799LL, INT64_MAX})
        EXPECT_EQ(ParseInt64(FormatInt(v, buffer)), v);
}

} // namespace
