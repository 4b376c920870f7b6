// What the Windows backend takes from a style file: colours and fonts from type selectors and `*`,
// the rest passed over, and nothing at all from a sheet that cannot be read.

#include "platform/win32/StyleSheet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const StyleLook& Of(const StyleLooks& looks, StyledKind kind)
{
    return looks[static_cast<std::size_t>(kind)];
}

TEST(StyleSheet, TypeSelectorsGiveColoursAndFonts)
{
    const auto looks = ParseStyleSheet(u"/* the program's { look } */\n"
                                       u"QDialog { background-color: #102030; }\n"
                                       u"QLabel, QGroupBox { color: rgb(255, 0, 16); font-family: \"Noto Sans\", serif; }\n"
                                       u"QLineEdit { background: #fff; color: black; font-size: 12pt }\n"
                                       u"QPushButton { font-size: 16px; }\n");
    ASSERT_TRUE(looks);
    EXPECT_EQ(Of(*looks, StyledKind::Dialog).background, 0x302010u);
    EXPECT_EQ(Of(*looks, StyledKind::Label).text, 0x1000FFu);
    EXPECT_EQ(Of(*looks, StyledKind::GroupBox).fontFamily, u"Noto Sans");
    EXPECT_EQ(Of(*looks, StyledKind::Edit).background, 0xFFFFFFu);
    EXPECT_EQ(Of(*looks, StyledKind::Edit).text, 0u);
    EXPECT_EQ(Of(*looks, StyledKind::Edit).fontPoints, 12);
    EXPECT_EQ(Of(*looks, StyledKind::PushButton).fontPoints, 12); // 16 px at 96 to the inch
    EXPECT_FALSE(Of(*looks, StyledKind::Label).background);
}

TEST(StyleSheet, TheUniversalSelectorYieldsToTypeSelectorsWhereverItStands)
{
    const auto looks = ParseStyleSheet(u"QLabel { color: blue } * { color: red; font-size: 10pt }");
    ASSERT_TRUE(looks);
    EXPECT_EQ(Of(*looks, StyledKind::Label).text, 0xFF0000u);
    EXPECT_EQ(Of(*looks, StyledKind::Edit).text, 0x0000FFu);
    for (const StyleLook& look : *looks)
        EXPECT_EQ(look.fontPoints, 10);
}

TEST(StyleSheet, WhatNativeControlsCannotTakeIsPassedOver)
{
    const auto looks = ParseStyleSheet(u"QLabel#IDC_STATIC_TIME { color: red }\n"
                                       u"QPushButton:hover { color: red }\n"
                                       u"QSlider { color: red }\n"
                                       u"QLabel { border: 1px solid red; color: chartreuse-ish; padding: 4px }\n"
                                       u"QLineEdit { font-size: large; color: #12345 }\n");
    ASSERT_TRUE(looks);
    for (const StyleLook& look : *looks)
        EXPECT_EQ(look, StyleLook {});
}

// Font sizes up to 1638 pt (2184 px at 96 to the inch) are taken; a larger one is an invalid value
// like `large`: passed over, the rest of its rule still applies.
TEST(StyleSheet, AFontSizeBeyondTheLargestIsPassedOver)
{
    const struct {
        const char16_t* size;
        int points; // 0: passed over
    } rows[] = {
        {u"1638pt", 1638},
        {u"1639pt", 0},
        {u"999999pt", 0},
        {u"2184px", 1638},
        {u"2185px", 0},
        {u"999999px", 0},
        {u"0pt", 0},
    };
    for (const auto& row : rows) {
        const std::u16string size = row.size;
        SCOPED_TRACE(std::string(size.begin(), size.end()));
        const auto looks = ParseStyleSheet(u"QLabel { font-size: " + size + u"; color: red }");
        ASSERT_TRUE(looks);
        EXPECT_EQ(Of(*looks, StyledKind::Label).fontPoints, row.points);
        EXPECT_EQ(Of(*looks, StyledKind::Label).text, 0x0000FFu);
    }
}

TEST(StyleSheet, ASheetThatCannotBeReadGivesNothing)
{
    for (const std::u16string_view sheet : {u"QLabel { color: red", u"QLabel { color: red } }",
             u"QLabel { QDialog { color: red } }", u"/* open comment QLabel { color: red }", u"just words"})
        EXPECT_FALSE(ParseStyleSheet(sheet)) << sheet.size();
    const auto empty = ParseStyleSheet(u" \n");
    ASSERT_TRUE(empty);
    for (const StyleLook& look : *empty)
        EXPECT_EQ(look, StyleLook {});
}

// A style file is read up to 1 MiB: the two shapes that cost the most per character, at that size,
// still give their looks (bench/style_sheet_bench.cpp measures how the time grows with the size).
TEST(StyleSheet, TheLargestFilesAreRead)
{
    std::u16string manySelectors;
    for (int i = 0; i < 262000; ++i)
        manySelectors += u"*,";
    manySelectors += u"QLabel {";
    for (int i = 0; i < 131000; ++i)
        manySelectors += u"a:b;";
    manySelectors += u"color: red }";
    const auto looks = ParseStyleSheet(manySelectors);
    ASSERT_TRUE(looks);
    for (const StyleLook& look : *looks)
        EXPECT_EQ(look.text, 0x0000FFu);

    std::u16string trailingBlanks;
    for (int i = 0; i < 262000; ++i)
        trailingBlanks += u"{}";
    trailingBlanks.append(524000, u'\f'); // the blank a trim looks for last
    const auto plain = ParseStyleSheet(u"* { color: blue }" + trailingBlanks);
    ASSERT_TRUE(plain);
    for (const StyleLook& look : *plain)
        EXPECT_EQ(look.text, 0xFF0000u);
}

} // namespace
