// The convert command on the real widgets, in a zone 8 hours east of UTC: what the user types, the
// fields, the boxes, the two time texts and every message box along the way.

#include "tests/convert_fixture.h"

#include "base/Exception.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using namespace convert_test;

// --- The worked example, however the button is pressed -------------------------------------------

class WorkedExample : public ConvertTest, public ::testing::WithParamInterface<Press> { };

// A conversion of the default date must change four things and nothing else: the timestamp's box
// and field, and the two time texts. The result is then typed into the reverse box and must give
// the same date back. The state is compared as a whole, so a stray change in another box or field
// fails too.
TEST_P(WorkedExample, ConvertsBothWaysAndTypesBack)
{
    Type(dialog, IDC_EDIT_YEAR, QStringLiteral("2011")); // the focus in an edit box, as for Alt+T
    // Typing 2011 over the default year 2011 leaves the year's box and field in step, so this
    // snapshot can serve as the expected state once the four changes are put in.
    const DialogState before = StateOf(dialog);

    EXPECT_TRUE(Convert(dialog, GetParam()).empty());
    DialogState expected = before;
    // Index 5 is the timestamp's place in kExchangeOrder. Midnight on 2011-01-01 UTC is
    // 1293840000; the zone is 8 hours ahead, so local midnight comes 28800 seconds earlier, at
    // 1293811200.
    expected.boxes[5] = QStringLiteral("1293811200");
    expected.fields[5] = 1293811200;
    expected.time = QStringLiteral("2011-01-01 00:00:00");
    expected.reverseTime = QStringLiteral("1970-01-01 08:00:00");
    EXPECT_EQ(StateOf(dialog), expected);

    // Typing also puts the focus back into an edit box, which the Alt+T case sends its key to; the
    // Space case had moved it to the button.
    Type(dialog, IDC_EDIT_REVERSE_TIMESTAMP, QStringLiteral("1293811200"));
    EXPECT_TRUE(Convert(dialog, GetParam()).empty());
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_REVERSE_TIME)->text(), QStringLiteral("2011-01-01 00:00:00"));
    EXPECT_EQ(dialog.m_nReverseTimestamp, 1293811200);
}

// The generated names become part of the test names, so they have to be unique and made of
// letters, digits and underscores, as NameOf's are.
INSTANTIATE_TEST_SUITE_P(Convert, WorkedExample,
    ::testing::Values(Press::Click, Press::SpaceOnButton, Press::AltTFromEdit),
    [](const auto& p) { return std::string(NameOf(p.param)); });

// --- Successful conversions: timestamps stay whole past 2038 and type back ------------------------

struct InstantRow {
    // Used as the test's name suffix: unique, with no spaces or punctuation.
    const char* name;
    std::array<int, 6> fields; // year, month, day, hour, minute, second as typed
    // Seconds since 1970-01-01 00:00:00 UTC, in 64 bits because several rows lie past 2147483647.
    std::int64_t timestamp;
    // The normalised date, which both directions must show. It differs from the typed fields where
    // a day rolls over.
    const char* text;
};

// GoogleTest finds this overload through the row's namespace and prints the name on a failure
// instead of the row's raw bytes.
void PrintTo(const InstantRow& row, std::ostream* os)
{
    *os << row.name;
}

// The fields are local time, 8 hours ahead of UTC, so 08:00:00 on 1970-01-01 is timestamp 0. Rows
// in pairs sit on both sides of a width limit: 2147483647 and 2147483648, 4294967295 and
// 4294967296. February 2011 has 28 days, so day 30 runs 2 days over and lands on March 2.
const InstantRow kInstants[] = {
    {"EpochIsEightOClockHere", {1970, 1, 1, 8, 0, 0}, 0, "1970-01-01 08:00:00"},
    {"LastSecondOf31Bits", {2038, 1, 19, 11, 14, 7}, 2147483647, "2038-01-19 11:14:07"},
    {"FirstSecondPast31BitsIsNotNegative", {2038, 1, 19, 11, 14, 8}, 2147483648, "2038-01-19 11:14:08"},
    {"Year2040", {2040, 1, 1, 0, 0, 0}, 2208960000, "2040-01-01 00:00:00"},
    {"LastSecondOf32Bits", {2106, 2, 7, 14, 28, 15}, 4294967295, "2106-02-07 14:28:15"},
    {"FirstSecondPast32BitsIsNotZero", {2106, 2, 7, 14, 28, 16}, 4294967296, "2106-02-07 14:28:16"},
    {"LastLocalSecondOfTheSpan", {3001, 1, 1, 7, 59, 59}, 32535215999, "3001-01-01 07:59:59"},
    {"February30RollsIntoMarch", {2011, 2, 30, 0, 0, 0}, 1298995200, "2011-03-02 00:00:00"},
};

class Instants : public ConvertTest, public ::testing::WithParamInterface<InstantRow> { };

// Checks one row in both directions: the typed date gives the timestamp and its text, then that
// timestamp in the reverse box gives the same text. The field and the box are checked apart, since
// a number could be whole in one and cut in the other.
TEST_P(Instants, ShowTheWholeTimestampAndTypeBack)
{
    const InstantRow& row = GetParam();
    // Must follow the order of InstantRow::fields. kExchangeOrder will not do here, because it
    // visits the second last.
    const int dateBoxes[]
        = {IDC_EDIT_YEAR, IDC_EDIT_MONTH, IDC_EDIT_DAY, IDC_EDIT_HOUR, IDC_EDIT_MINUTE, IDC_EDIT_SECOND};
    for (std::size_t i = 0; i < 6; ++i)
        Type(dialog, dateBoxes[i], QString::number(row.fields[i]));

    EXPECT_TRUE(Convert(dialog).empty());
    EXPECT_EQ(dialog.m_nTimestamp, row.timestamp);
    EXPECT_EQ(EditOf(dialog, IDC_EDIT_TIMESTAMP)->text(), QString::number(row.timestamp));
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_TIME)->text(), QString::fromLatin1(row.text));
    // The fields keep what was typed: a rolled-over day still shows as typed.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(EditOf(dialog, dateBoxes[i])->text(), QString::number(row.fields[i]));

    // The date boxes stay as typed, so this second conversion repeats the first half and adds the
    // reverse one. For February 30 the reverse text is 2011-03-02, not the date in the boxes.
    Type(dialog, IDC_EDIT_REVERSE_TIMESTAMP, QString::number(row.timestamp));
    EXPECT_TRUE(Convert(dialog).empty());
    EXPECT_EQ(dialog.m_nReverseTimestamp, row.timestamp);
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_REVERSE_TIME)->text(), QString::fromLatin1(row.text));
}

INSTANTIATE_TEST_SUITE_P(Convert, Instants, ::testing::ValuesIn(kInstants),
    [](const auto& p) { return std::string(p.param.name); });

// --- Failures of the date-time: the command's own check and the time value's ----------------------

enum class Caption { Error, AppTitle };

// One bad date-time and the report it must cause. A zero or negative year, month or day, or a
// negative hour, minute or second, gets the command's own message. Values too large, or a year
// such as 1800, pass that check and are refused by the time value. So are well-formed dates
// outside its span: 1970-01-01 07:59:59 here would be timestamp -1, and 3001-01-01 08:00:00 is one
// second past the last.
struct FailureRow {
    const char* name;
    // Boxes typed over the defaults 2011-01-01 00:00:00. Each value is what the exchange reads
    // from the text: a leading space or sign is accepted and text after the digits is ignored, so
    // "60分" reads as 60.
    std::vector<Typed> typed;
    const char16_t* message;
    // Tells the two reporters apart: Error for the command's own check, AppTitle for an exception
    // that left the handler and was reported by the framework.
    Caption caption;
};

void PrintTo(const FailureRow& row, std::ostream* os)
{
    *os << row.name;
}

// Typed texts that the write-back would spell differently (a sign, a space, a leading zero), so
// that a rewrite of the boxes shows.
const FailureRow kDateTimeFailures[] = {
    {"YearZero", {{IDC_EDIT_YEAR, u"+0", 0}}, u"输入的日期时间错误", Caption::Error},
    {"NegativeYear", {{IDC_EDIT_YEAR, u" -5", -5}}, u"输入的日期时间错误", Caption::Error},
    {"MonthZero", {{IDC_EDIT_MONTH, u"00", 0}}, u"输入的日期时间错误", Caption::Error},
    {"DayZero", {{IDC_EDIT_DAY, u"-0", 0}}, u"输入的日期时间错误", Caption::Error},
    {"HourMinusOne", {{IDC_EDIT_HOUR, u" -1", -1}}, u"输入的日期时间错误", Caption::Error},
    {"MinuteMinusOne", {{IDC_EDIT_MINUTE, u"-01", -1}}, u"输入的日期时间错误", Caption::Error},
    {"SecondMinusOne", {{IDC_EDIT_SECOND, u"-1s", -1}}, u"输入的日期时间错误", Caption::Error},
    {"SmallestHourIsReadWhole", {{IDC_EDIT_HOUR, u"-2147483648 ", -2147483647 - 1}}, u"输入的日期时间错误",
        Caption::Error},
    {"Year1800", {{IDC_EDIT_YEAR, u"+1800", 1800}}, u"未指定的错误", Caption::AppTitle},
    {"Month13", {{IDC_EDIT_MONTH, u"013", 13}}, u"未指定的错误", Caption::AppTitle},
    {"Day32", {{IDC_EDIT_DAY, u" 32", 32}}, u"未指定的错误", Caption::AppTitle},
    {"Hour24", {{IDC_EDIT_HOUR, u"+24", 24}}, u"未指定的错误", Caption::AppTitle},
    {"Minute60", {{IDC_EDIT_MINUTE, u"60分", 60}}, u"未指定的错误", Caption::AppTitle},
    {"Second60", {{IDC_EDIT_SECOND, u"060", 60}}, u"未指定的错误", Caption::AppTitle},
    {"LargestMinuteIsReadWhole", {{IDC_EDIT_MINUTE, u"+2147483647", 2147483647}}, u"未指定的错误",
        Caption::AppTitle},
    {"Year1969", {{IDC_EDIT_YEAR, u"1969年", 1969}, {IDC_EDIT_MONTH, u"12", 12}, {IDC_EDIT_DAY, u"31", 31}},
        u"参数错误。", Caption::AppTitle},
    {"EpochDayBeforeEightOClock",
        {{IDC_EDIT_YEAR, u"1970", 1970}, {IDC_EDIT_HOUR, u"07", 7}, {IDC_EDIT_MINUTE, u"59", 59},
            {IDC_EDIT_SECOND, u"59", 59}},
        u"参数错误。", Caption::AppTitle},
    {"PastTheLastLocalSecond", {{IDC_EDIT_YEAR, u"3001", 3001}, {IDC_EDIT_HOUR, u"08", 8}}, u"参数错误。",
        Caption::AppTitle},
};

class DateTimeFailures : public ConvertTest, public ::testing::WithParamInterface<FailureRow> { };

// The exchange reads the boxes into the fields before the date is judged, so a failed conversion
// still leaves the new values in the fields. The boxes, the timestamp and both time texts must
// stay as the earlier conversion left them.
TEST_P(DateTimeFailures, ReportAndLeaveResultsAndBoxesAlone)
{
    const FailureRow& row = GetParam();
    DialogState expected = ConvertDefaults();
    // A new reverse timestamp that must be read but not converted.
    Type(dialog, IDC_EDIT_REVERSE_TIMESTAMP, QStringLiteral(" 86400"));
    expected.boxes[6] = QStringLiteral(" 86400");
    // Index 6 is the reverse timestamp. Its field takes the new 86400 while the reverse text still
    // shows the result for 0, and the box keeps its leading space because nothing is written back.
    expected.fields[6] = 86400;
    for (const Typed& t : row.typed) {
        Type(dialog, t.id, ToQString(t.text));
        expected.boxes[ExchangeIndex(t.id)] = ToQString(t.text);
        expected.fields[ExchangeIndex(t.id)] = t.value;
    }

    const auto shown = Convert(dialog);
    const QString caption = row.caption == Caption::Error ? kErrorCaption : AppTitle();
    ExpectOneBox(shown, {caption, ToQString(row.message), QMessageBox::Critical}, dialog);
    EXPECT_EQ(StateOf(dialog), expected);
    EXPECT_TRUE(dialog.Window()->isVisible()) << "the dialog carries on";
}

INSTANTIATE_TEST_SUITE_P(Convert, DateTimeFailures, ::testing::ValuesIn(kDateTimeFailures),
    [](const auto& p) { return std::string(p.param.name); });

// The other tests compare captions with AppTitle() itself, so they would also pass with a wrong or
// empty title. This one pins the actual text.
TEST_F(ConvertTest, TheFrameworkReportIsCaptionedWithTheTestProgramsName)
{
    EXPECT_EQ(AppTitle(), QStringLiteral("convert_test"));
}

// --- A reverse timestamp the time value cannot show ------------------------------------------------

struct ReverseRow {
    const char* name;
    // Typed as it stands and also parsed with toLongLong for the expected field, so it must be a
    // plain decimal that fits 64 bits.
    const char* text;
};

void PrintTo(const ReverseRow& row, std::ostream* os)
{
    *os << row.name;
}

// The neighbours of the accepted range and the ends of the 64-bit type. The Instants rows accept 0
// and 32535215999, so -1 and 32535216000 are the first values refused on either side. 32535244800
// lies a further 8 hours on.
const ReverseRow kReverseOutOfSpan[] = {
    {"MinusOne", "-1"},
    {"Smallest64Bit", "-9223372036854775808"},
    {"FirstLocalSecondPast3001HereOnly", "32535216000"},
    {"PastTheSpanInEveryZone", "32535244800"},
    {"Largest64Bit", "9223372036854775807"},
};

class ReverseOutOfSpan : public ConvertTest, public ::testing::WithParamInterface<ReverseRow> { };

// The date half of the command succeeds before the reverse half is refused, and nothing is rolled
// back. The fields and the time text are new, while the boxes and the reverse text are old.
TEST_P(ReverseOutOfSpan, LeavesTheHalfUpdatedState)
{
    DialogState expected = ConvertDefaults();
    // The month is typed as "+2", which a write-back would turn into "2", so an unwanted rewrite
    // of the boxes would show.
    const std::pair<int, const char16_t*> typed[] = {{IDC_EDIT_YEAR, u"2012"}, {IDC_EDIT_MONTH, u"+2"},
        {IDC_EDIT_DAY, u"3"}, {IDC_EDIT_HOUR, u"4"}, {IDC_EDIT_MINUTE, u"5"}, {IDC_EDIT_SECOND, u"6"}};
    for (const auto& [id, text] : typed) {
        Type(dialog, id, ToQString(text));
        expected.boxes[ExchangeIndex(id)] = ToQString(text);
    }
    const QString reverse = QString::fromLatin1(GetParam().text);
    Type(dialog, IDC_EDIT_REVERSE_TIMESTAMP, reverse);
    expected.boxes[6] = reverse;
    // Exchange order, with the second last. 2012-02-03 04:05:06 here is 20:05:06 UTC the day
    // before, timestamp 1328213106. The timestamp field holds it although its box still shows
    // 1293811200, since the refusal comes before the write-back.
    expected.fields = {2012, 2, 3, 4, 5, 1328213106, reverse.toLongLong(), 6};
    expected.time = QStringLiteral("2012-02-03 04:05:06"); // already written when the reverse is refused

    const auto shown = Convert(dialog);
    ExpectOneBox(shown, {kErrorCaption, kBadTimestamp, QMessageBox::Critical}, dialog);
    // The timestamp box still shows the old number, the reverse text its old text.
    EXPECT_EQ(StateOf(dialog), expected);
}

INSTANTIATE_TEST_SUITE_P(Convert, ReverseOutOfSpan, ::testing::ValuesIn(kReverseOutOfSpan),
    [](const auto& p) { return std::string(p.param.name); });

// --- What the write-back leaves alone, and repeating a conversion ----------------------------------

TEST_F(ConvertTest, AWriteLeavesABoxWithTheSameTextUntouched)
{
    // Alt+T keeps the focus in the year box, whose selection a rewrite would drop.
    QLineEdit* year = EditOf(dialog, IDC_EDIT_YEAR);
    QLineEdit* timestamp = EditOf(dialog, IDC_EDIT_TIMESTAMP);
    year->setFocus(Qt::MouseFocusReason);
    // Selects "01" in "2011" and leaves the cursor at 1 + 2 = 3. QLineEdit::setText clears the
    // selection and moves the cursor to the end, even for equal text, so these positions reveal a
    // rewrite.
    year->setSelection(1, 2);
    QSignalSpy yearChanged(year, &QLineEdit::textChanged);
    QSignalSpy timestampChanged(timestamp, &QLineEdit::textChanged);

    EXPECT_TRUE(Convert(dialog, Press::AltTFromEdit).empty());
    EXPECT_EQ(QApplication::focusWidget(), year);
    EXPECT_EQ(year->selectionStart(), 1);
    EXPECT_EQ(year->selectedText(), QStringLiteral("01"));
    EXPECT_EQ(year->cursorPosition(), 3);
    EXPECT_EQ(yearChanged.count(), 0) << "an unchanged box sends no change notification";
    EXPECT_EQ(timestamp->text(), QStringLiteral("1293811200"));
    // The counterpart to the year box: a box whose text does differ is written, and written once.
    EXPECT_EQ(timestampChanged.count(), 1);
}

// The second conversion starts from filled results and written-back boxes, and must arrive at the
// same state. The date is the last second of a leap day, and the reverse timestamp is that same
// instant, so the two time texts must agree.
TEST_F(ConvertTest, TwoClicksInARowGiveIdenticalResults)
{
    Type(dialog, IDC_EDIT_YEAR, QStringLiteral("2012"));
    Type(dialog, IDC_EDIT_MONTH, QStringLiteral("2"));
    Type(dialog, IDC_EDIT_DAY, QStringLiteral("29"));
    Type(dialog, IDC_EDIT_HOUR, QStringLiteral("23"));
    Type(dialog, IDC_EDIT_MINUTE, QStringLiteral("59"));
    Type(dialog, IDC_EDIT_SECOND, QStringLiteral("59"));
    Type(dialog, IDC_EDIT_REVERSE_TIMESTAMP, QStringLiteral("1330531199"));

    EXPECT_TRUE(Convert(dialog).empty());
    const DialogState first = StateOf(dialog);
    EXPECT_EQ(first.fields[5], 1330531199);
    EXPECT_EQ(first.time, QStringLiteral("2012-02-29 23:59:59"));
    EXPECT_EQ(first.reverseTime, first.time);
    EXPECT_TRUE(Convert(dialog).empty());
    EXPECT_EQ(StateOf(dialog), first);
}

// --- The framework's report of what escapes the handler --------------------------------------------

class CNoDescriptionException final : public CException { };

// The main dialog whose convert button raises whatever the test asks for.
class ThrowingDlg final : public CVelkorDlg {
public:
    // Must be set before the button is pressed: calling an empty std::function throws
    // std::bad_function_call, which would be reported in place of the intended failure.
    std::function<void()> m_throw;

protected:
    // Adds an entry for the convert button in front of the base dialog's map, so the click reaches
    // OnConvertThrows instead of the real command. Other messages go on to the CVelkorDlg map that
    // the first member names.
    static const MessageMap* GetThisMessageMap()
    {
        static constexpr MessageMapEntry entries[] = {
            OnCommandEntry<&ThrowingDlg::OnConvertThrows>(IDC_BUTTON_CONVERT, BN_CLICKED),
        };
        // Both tables are static because the returned pointer is used after this call ends.
        static constexpr MessageMap map {&CVelkorDlg::GetThisMessageMap, entries};
        return &map;
    }
    // Dispatch starts from this virtual function. Without the override it would start at the base
    // map and run the real conversion.
    [[nodiscard]] const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

private:
    void OnConvertThrows() { m_throw(); }
};

// Presses the button once per kind of exception and checks the box that follows. Memory failures
// share one text and the warning icon, whether thrown as CMemoryException or std::bad_alloc.
// Failures with no text of their own fall back to a general message, and CUserException shows
// nothing.
TEST(ConvertReport, EscapedFailuresAreReportedAndTheDialogCarriesOn)
{
    struct Row {
        const char* name;
        std::function<void()> raise;
        const char16_t* text; // null: no box at all
        QMessageBox::Icon icon;
    };
    const Row rows[] = {
        {"memory exception", [] { throw CMemoryException(); }, u"内存不足。", QMessageBox::Warning},
        {"bad_alloc", [] { throw std::bad_alloc(); }, u"内存不足。", QMessageBox::Warning},
        {"failure code without a text", [] { ThrowFailureCode(static_cast<HRESULT>(0x80004001u)); },
            u"内部应用程序出错。", QMessageBox::Critical},
        {"exception without a description", [] { throw CNoDescriptionException(); }, u"内部应用程序出错。",
            QMessageBox::Critical},
        {"foreign exception", [] { throw std::runtime_error("x"); }, u"内部应用程序出错。",
            QMessageBox::Critical},
        {"user exception: already reported", [] { throw CUserException(); }, nullptr, QMessageBox::NoIcon},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ThrowingDlg dialog;
        dialog.m_throw = row.raise;
        GetApp()->m_pMainWnd = &dialog;
        ASSERT_TRUE(dialog.Create());
        const auto shown = Convert(dialog);
        if (row.text == nullptr)
            EXPECT_TRUE(shown.empty());
        else
            ExpectOneBox(shown, {AppTitle(), ToQString(row.text), row.icon}, dialog);
        EXPECT_TRUE(dialog.Window()->isVisible());
        EXPECT_EQ(dialog.GetEndCode(), 0);
        dialog.DestroyWindow();
    }
}

// What escapes a dialog's initialisation is reported by the window procedure's rule, what escapes
// a data exchange by the exchange's own look (always the exclamation icon, never system-modal).
TEST(EscapedFailures, FromTheInitialisationAndTheExchangeFollowOneRule)
{
    // Raises at one of two hooks, each before the base class does its part, so a raising
    // initialisation skips the base one altogether.
    class FailingDlg final : public CVelkorDlg {
    public:
        std::function<void()> initRaises, exchangeRaises;

    protected:
        bool OnDialogInit() override
        {
            // An empty function means this hook behaves normally. Calling it unchecked would throw
            // an exception of its own.
            if (initRaises)
                initRaises();
            return CVelkorDlg::OnDialogInit();
        }
        void FieldExchange(ExchangeContext& context) override
        {
            if (exchangeRaises)
                exchangeRaises();
            CVelkorDlg::FieldExchange(context);
        }
    };
    enum class Site { Initialisation, Exchange };
    struct Row {
        const char* name;
        Site site;
        std::function<void()> raise;
        const char16_t* text;
        QMessageBox::Icon icon;
        // Compared with the box's onTop flag. In these rows it is set for memory failures during
        // initialisation and for nothing else.
        bool systemModal;
    };
    // The same failure looks different at the two sites. The code without a text, for one, gets
    // the critical icon from the initialisation and the warning icon from the exchange.
    const Row rows[] = {
        {"memory exception in the initialisation", Site::Initialisation, [] { throw CMemoryException(); },
            u"内存不足。", QMessageBox::Warning, true},
        {"bad_alloc in the initialisation", Site::Initialisation, [] { throw std::bad_alloc(); },
            u"内存不足。", QMessageBox::Warning, true},
        {"failure code without a text in the initialisation", Site::Initialisation,
            [] { ThrowFailureCode(static_cast<HRESULT>(0x80004001u)); }, u"内部应用程序出错。",
            QMessageBox::Critical, false},
        {"foreign exception in the initialisation", Site::Initialisation,
            [] { throw std::runtime_error("x"); }, u"内部应用程序出错。", QMessageBox::Critical, false},
        {"memory exception in the exchange", Site::Exchange, [] { throw CMemoryException(); }, u"内存不足。",
            QMessageBox::Warning, false},
        {"bad_alloc in the exchange", Site::Exchange, [] { throw std::bad_alloc(); }, u"内存不足。",
            QMessageBox::Warning, false},
        {"failure code without a text in the exchange", Site::Exchange,
            [] { ThrowFailureCode(static_cast<HRESULT>(0x80004001u)); }, u"内部应用程序出错。",
            QMessageBox::Warning, false},
        {"foreign exception in the exchange", Site::Exchange, [] { throw std::runtime_error("x"); },
            u"内部应用程序出错。", QMessageBox::Warning, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FailingDlg dialog;
        GetApp()->m_pMainWnd = &dialog;
        std::vector<ShownMessageBox> shown;
        // Both flags start at the opposite of the expected result, so a call that never ran would
        // fail the checks.
        bool created = false;
        bool exchanged = true;
        if (row.site == Site::Initialisation) {
            dialog.initRaises = row.raise;
            // The box opens while Create is still running, so the whole call has to happen inside
            // WithMessageBoxes.
            shown = WithMessageBoxes([&] { created = dialog.Create(); });
        } else {
            created = dialog.Create();
            // Set only after Create, so that an exchange made while the dialog opens is not the
            // one that fails.
            dialog.exchangeRaises = row.raise;
            shown = WithMessageBoxes([&] { exchanged = dialog.ExchangeData(true); });
            EXPECT_FALSE(exchanged);
        }
        // Holds for both sites: a failure in the initialisation is reported, yet the dialog is
        // still created.
        EXPECT_TRUE(created);
        // Fatal on a mismatch, because the checks below read shown[0].
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, ToQString(row.text));
        EXPECT_EQ(shown[0].title, AppTitle());
        EXPECT_EQ(shown[0].icon, row.icon);
        EXPECT_EQ(shown[0].onTop, row.systemModal);
        dialog.DestroyWindow();
        // The dialog is local to this pass of the loop, so the application must not keep pointing
        // to it.
        GetApp()->m_pMainWnd = nullptr;
    }
}

} // namespace
