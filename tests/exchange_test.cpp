// The integer exchange seen through the convert command: which texts a box accepts, how a refused
// box is reported and focused, and the extreme values written and read back.

#include "tests/convert_fixture.h"

#include <cstdint>
#include <string>

namespace {

using namespace convert_test;

// Each test gets its own dialog from the fixture. The boxes are filled first, then one convert
// command or ExchangeData call runs the exchange, and the fields and boxes are compared
// afterwards.
class ExchangeTest : public ConvertTest { };

// --- Reading the boxes: text the exchange accepts, and text it refuses ------------------------------

TEST_F(ExchangeTest, AcceptedTextIsReadAndWrittenBackPlain)
{
    // Reading skips leading white space, takes one optional sign, then ASCII digits up to the
    // first other character. So "5.9" gives 5, and a 6 followed by a full-width 7 gives 6, not 67.
    const Typed typed[] = {
        {IDC_EDIT_YEAR, u"2011年", 2011},
        {IDC_EDIT_MONTH, u"+2", 2},
        {IDC_EDIT_DAY, u"  3", 3},
        {IDC_EDIT_HOUR, u"\u30004", 4},
        {IDC_EDIT_MINUTE, u"5.9", 5},
        {IDC_EDIT_SECOND, u"6\uFF17", 6},
        {IDC_EDIT_REVERSE_TIMESTAMP, u"  42", 42},
    };
    for (const Typed& t : typed)
        Type(dialog, t.id, ToQString(t.text));

    EXPECT_TRUE(Convert(dialog).empty());
    // Each box is checked twice: the field holds the number, and the box has been rewritten from
    // it, so "2011年" now shows "2011".
    for (const Typed& t : typed) {
        EXPECT_EQ(StateOf(dialog).fields[ExchangeIndex(t.id)], t.value) << "box " << t.id;
        EXPECT_EQ(EditOf(dialog, t.id)->text(), QString::number(t.value)) << "box " << t.id;
    }
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_TIME)->text(), QStringLiteral("2011-02-03 04:05:06"));
    // 42 seconds after the epoch, shown eight hours ahead of UTC.
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_REVERSE_TIME)->text(), QStringLiteral("1970-01-01 08:00:42"));
}

// One refused box per case. With alsoBadId left at 0, no second box gets bad text.
struct RefusedRow {
    const char* name;
    int id;
    const char16_t* text;
    int alsoBadId = 0; // a later box with bad text, never reported
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing row would be
// printed as raw bytes.
void PrintTo(const RefusedRow& row, std::ostream* os)
{
    *os << row.name;
}

// Names become test name suffixes, so they must be unique and made of letters and digits. An
// alsoBadId must come after id in kExchangeOrder, or the expected report would name the wrong box.
const RefusedRow kRefused[] = {
    {"EmptyYear", IDC_EDIT_YEAR, u""},
    {"LettersInTheMinute", IDC_EDIT_MINUTE, u"abc"},
    {"LoneMinusInTheDay", IDC_EDIT_DAY, u"-"},
    {"FullWidthDigitsInTheMonth", IDC_EDIT_MONTH, u"\uFF11\uFF12"},
    {"BadHourAndBadSecondReportTheHourOnly", IDC_EDIT_HOUR, u"x", IDC_EDIT_SECOND},
    {"TextInTheTimestampStopsBeforeReverseAndSecond", IDC_EDIT_TIMESTAMP, u"abc", IDC_EDIT_REVERSE_TIMESTAMP},
    {"TwoSignsInTheReverseTimestamp", IDC_EDIT_REVERSE_TIMESTAMP, u"+-5"},
    {"SpacesOnlyInTheSecond", IDC_EDIT_SECOND, u"   "},
    // Numbers too big for their field are refused, not wrapped.
    {"TwoToThe31InTheYear", IDC_EDIT_YEAR, u"2147483648"},
    {"TwoToThe32InTheDay", IDC_EDIT_DAY, u"4294967296"},
    {"ElevenNinesInTheMonth", IDC_EDIT_MONTH, u"99999999999"},
    {"BelowTheSmallest32BitInTheSecond", IDC_EDIT_SECOND, u"-2147483649"},
    {"BelowTheSmallest64BitInTheTimestamp", IDC_EDIT_TIMESTAMP, u"-9223372036854775809"},
    {"TwoToThe63InTheReverseTimestamp", IDC_EDIT_REVERSE_TIMESTAMP, u"9223372036854775808"},
};

class RefusedText : public ExchangeTest, public ::testing::WithParamInterface<RefusedRow> { };

TEST_P(RefusedText, IsReportedOnceFocusedAndEndsTheCommand)
{
    const RefusedRow& row = GetParam();
    // Both arrays run parallel to kExchangeOrder, where the two timestamps (777 and 86400) come
    // before the second (6).
    const std::array<const char16_t*, 8> typed = {u"2012", u"2", u"3", u"4", u"5", u"777", u"86400", u"6"};
    const std::array<std::int64_t, 8> values = {2012, 2, 3, 4, 5, 777, 86400, 6};
    // Taken before typing, so whatever the loop does not overwrite must come through the command
    // unchanged.
    DialogState expected = StateOf(dialog);
    for (std::size_t i = 0; i < kExchangeOrder.size(); ++i) {
        const int id = kExchangeOrder[i];
        // For the bad hour row this types "x" in the hour and "?" in the second; only year, month
        // and day are then expected to change, to 2012, 2 and 3.
        const QString text = ToQString(id == row.id ? row.text : id == row.alsoBadId ? u"?" : typed[i]);
        Type(dialog, id, text);
        expected.boxes[i] = text;
        // Boxes before the refused one are read; it and those after keep their previous values.
        if (i < ExchangeIndex(row.id))
            expected.fields[i] = values[i];
    }

    const auto shown = Convert(dialog);
    ExpectOneBox(shown, {AppTitle(), kNotAnInteger, QMessageBox::Warning}, dialog);
    QLineEdit* refused = EditOf(dialog, row.id);
    EXPECT_EQ(QApplication::focusWidget(), refused);
    // For the empty year both sides are empty, so there the focus check alone shows that the box
    // was picked out.
    EXPECT_EQ(refused->selectedText(), refused->text()) << "the whole text selected";
    EXPECT_EQ(refused->cursorPosition(), refused->text().size());
    // Nothing converted, nothing written back over what was typed.
    EXPECT_EQ(StateOf(dialog), expected);
}

INSTANTIATE_TEST_SUITE_P(Exchange, RefusedText, ::testing::ValuesIn(kRefused),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExchangeTest, ExtremeValuesAreWrittenExactlyAndReadBack)
{
    // 2147483648 does not fit a 32-bit int, and the minus sign is not part of the literal, hence
    // the subtraction.
    constexpr std::int32_t kMin32 = -2147483647 - 1;
    constexpr std::int32_t kMax32 = 2147483647;
    constexpr std::int64_t kMin64 = INT64_MIN;
    constexpr std::int64_t kMax64 = INT64_MAX;
    dialog.m_nYear = kMin32;
    dialog.m_nMonth = kMax32;
    dialog.m_nSecond = kMin32;
    dialog.m_nTimestamp = kMin64;
    dialog.m_nReverseTimestamp = kMax64;
    // False writes the fields into the boxes; true, further down, reads the boxes into the fields.
    ASSERT_TRUE(dialog.ExchangeData(false));
    const DialogState written = StateOf(dialog);
    // Indexes follow kExchangeOrder: 0 year, 1 month, 5 and 6 the timestamps, 7 second.
    EXPECT_EQ(written.boxes[0], QStringLiteral("-2147483648"));
    EXPECT_EQ(written.boxes[1], QStringLiteral("2147483647"));
    EXPECT_EQ(written.boxes[5], QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(written.boxes[6], QStringLiteral("9223372036854775807"));
    EXPECT_EQ(written.boxes[7], QStringLiteral("-2147483648"));

    // Zeroed so that only a real read from the boxes can bring the extremes back; a read that did
    // nothing would fail the comparison.
    dialog.m_nYear = dialog.m_nMonth = dialog.m_nSecond = 0;
    dialog.m_nTimestamp = dialog.m_nReverseTimestamp = 0;
    ASSERT_TRUE(dialog.ExchangeData(true));
    EXPECT_EQ(StateOf(dialog), written);
}

} // namespace
