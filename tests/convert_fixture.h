#pragma once
// Shared by the convert and exchange suites: the main dialog opened in a zone 8 hours east of UTC,
// typing into its boxes as a user does, pressing the convert button, and its state as a whole.

#include "dialog/VelkorDlg.h"
#include "platform/WinApp.h"
#include "res/resource.h"
#include "tests/support/QtTestSupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

namespace convert_test {

// The boxes in the order every exchange visits them.
inline constexpr std::array<int, 8> kExchangeOrder = {IDC_EDIT_YEAR, IDC_EDIT_MONTH, IDC_EDIT_DAY,
    IDC_EDIT_HOUR, IDC_EDIT_MINUTE, IDC_EDIT_TIMESTAMP, IDC_EDIT_REVERSE_TIMESTAMP, IDC_EDIT_SECOND};

inline std::size_t ExchangeIndex(int id)
{
    for (std::size_t i = 0; i < kExchangeOrder.size(); ++i)
        if (kExchangeOrder[i] == id)
            return i;
    ADD_FAILURE() << "box " << id << " is not in the exchange map";
    return 0;
}

// Everything a conversion can change, to compare a dialog's state as a whole.
struct DialogState {
    std::array<QString, 8> boxes; // exchange order
    std::array<std::int64_t, 8> fields; // exchange order
    QString time;
    QString reverseTime;
    bool operator==(const DialogState&) const = default;
};

inline void PrintTo(const DialogState& s, std::ostream* os)
{
    *os << "boxes [";
    for (const QString& b : s.boxes)
        *os << '"' << b.toStdString() << "\" ";
    *os << "] fields [";
    for (const std::int64_t f : s.fields)
        *os << f << ' ';
    *os << "] time \"" << s.time.toStdString() << "\" reverse \"" << s.reverseTime.toStdString() << '"';
}

inline DialogState StateOf(const CVelkorDlg& d)
{
    DialogState s;
    for (std::size_t i = 0; i < kExchangeOrder.size(); ++i)
        s.boxes[i] = EditOf(d, kExchangeOrder[i])->text();
    s.fields = {d.m_nYear, d.m_nMonth, d.m_nDay, d.m_nHour, d.m_nMinute, d.m_nTimestamp,
        d.m_nReverseTimestamp, d.m_nSecond};
    s.time = LabelOf(d, IDC_STATIC_TIME)->text();
    s.reverseTime = LabelOf(d, IDC_STATIC_REVERSE_TIME)->text();
    return s;
}

// Replaces a box's text the way a user does: focus, select all, type. Characters beyond ASCII
// (full-width digits, 年, the ideographic space) arrive as key events that carry only their text.
inline void Type(const CDialog& d, int id, const QString& text)
{
    QLineEdit* edit = EditOf(d, id);
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    ASSERT_EQ(edit->text(), text) << "typing into box " << id;
}

enum class Press { Click, SpaceOnButton, AltTFromEdit };

inline const char* NameOf(Press how)
{
    switch (how) {
    case Press::Click:
        return "MouseClick";
    case Press::SpaceOnButton:
        return "SpaceOnTheButton";
    case Press::AltTFromEdit:
        return "AltTFromAnEditBox";
    }
    return "";
}

inline void PrintTo(Press how, std::ostream* os)
{
    *os << NameOf(how);
}

// Activates the convert button and returns the message boxes that opened meanwhile.
inline std::vector<ShownMessageBox> Convert(const CDialog& d, Press how = Press::Click)
{
    auto* button = ControlOf<QPushButton>(d, IDC_BUTTON_CONVERT);
    QSignalSpy clicked(button, &QPushButton::clicked);
    auto shown = WithMessageBoxes([&] {
        switch (how) {
        case Press::Click:
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        case Press::SpaceOnButton:
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Space);
            break;
        case Press::AltTFromEdit:
            // Whichever box has the focus keeps it; the access key clicks after a short delay.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
            if (clicked.isEmpty())
                clicked.wait(2000);
            break;
        }
    });
    EXPECT_EQ(clicked.count(), 1) << "the button was not clicked exactly once";
    ProcessEvents();
    return shown;
}

inline QString AppTitle()
{
    return ToQString(GetApp()->GetTitle());
}

struct ExpectedBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

inline void ExpectOneBox(
    const std::vector<ShownMessageBox>& shown, const ExpectedBox& expected, const CDialog& owner)
{
    ASSERT_EQ(shown.size(), 1u) << "expected exactly one box: " << expected.text.toStdString();
    const ShownMessageBox& box = shown.front();
    EXPECT_EQ(box.text, expected.text);
    EXPECT_EQ(box.title, expected.caption);
    EXPECT_EQ(box.icon, expected.icon);
    EXPECT_EQ(box.buttons, QStringList {QStringLiteral("确定")}) << "one OK button, in Chinese";
    EXPECT_EQ(box.parent, owner.Window()) << "owned by the main dialog";
    EXPECT_EQ(QApplication::activeWindow(), owner.Window())
        << "the owner is active again once the box closes";
}

inline const QString kErrorCaption = QStringLiteral("错误");
inline const QString kBadTimestamp = QStringLiteral("输入的时间戳错误");
inline const QString kNotAnInteger = QStringLiteral("请输入一个整数。");

class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        ASSERT_TRUE(tz != nullptr && std::strcmp(tz, "CST-8") == 0) << "run with TZ=CST-8 (ctest sets it)";
        // As at start-up: the main dialog owns the application's message boxes.
        GetApp()->m_pMainWnd = &dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Window(), kEventCapMs));
    }
    void TearDown() override { dialog.DestroyWindow(); }

    // A successful conversion of the defaults, so that "unchanged" has something to keep.
    DialogState ConvertDefaults()
    {
        EXPECT_TRUE(Convert(dialog).empty());
        const DialogState s = StateOf(dialog);
        EXPECT_EQ(s.time, QStringLiteral("2011-01-01 00:00:00"));
        EXPECT_EQ(s.reverseTime, QStringLiteral("1970-01-01 08:00:00"));
        return s;
    }

    CVelkorDlg dialog;
};

// A box typed before a conversion, and the value it reads as.
struct Typed {
    int id;
    const char16_t* text;
    std::int64_t value;
};

} // namespace convert_test
