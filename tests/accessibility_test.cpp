// What a screen reader gets from the main dialog, read through Qt's accessibility interfaces (the
// objects Qt's AT-SPI bridge serves on a desktop): each edit box named after its label, the two
// results readable as text, and the convert button named by its caption without the access-key
// marker.
//
// The offscreen platform has no accessibility bridge, so QAccessible::isActive() stays false here
// (setActive only forwards to a bridge) and no change events are delivered; the interfaces
// themselves come from Qt Widgets' own factory and answer all the same.

#include "dialog/VelkorDlg.h"
#include "res/resource.h"
#include "tests/support/QtTestSupport.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create());
        ProcessEvents();
    }

    void TearDown() override { dialog.DestroyWindow(); }

    // The interface a screen reader gets for control `id`.
    QAccessibleInterface* Interface(int id)
    {
        QWidget* widget = dialog.Window()->Control(id);
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }

    CVelkorDlg dialog;
};

TEST_F(AccessibilityTest, EachEditBoxIsNamedAfterItsLabel)
{
    const std::pair<int, const char16_t*> boxes[] = {
        {IDC_EDIT_YEAR, u"年"},
        {IDC_EDIT_MONTH, u"月"},
        {IDC_EDIT_DAY, u"日"},
        {IDC_EDIT_HOUR, u"时"},
        {IDC_EDIT_MINUTE, u"分"},
        {IDC_EDIT_SECOND, u"秒"},
        {IDC_EDIT_TIMESTAMP, u"时间戳"},
        {IDC_EDIT_REVERSE_TIMESTAMP, u"时间戳"},
    };
    for (const auto& [id, label] : boxes) {
        QAccessibleInterface* box = Interface(id);
        ASSERT_NE(box, nullptr) << "box " << id;
        EXPECT_EQ(box->role(), QAccessible::EditableText) << "box " << id;
        EXPECT_EQ(box->text(QAccessible::Name), ToQString(label)) << "box " << id;
        // Its value is what is typed in it, readable as text.
        ASSERT_NE(box->textInterface(), nullptr) << "box " << id;
        EXPECT_EQ(box->text(QAccessible::Value), EditOf(dialog, id)->text()) << "box " << id;
    }
}

TEST_F(AccessibilityTest, ConvertButtonIsNamedByItsCaptionWithoutTheAccessKeyMarker)
{
    QAccessibleInterface* button = Interface(IDC_BUTTON_CONVERT);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("转换(T)"));
    // The access key is announced on its own.
    EXPECT_EQ(button->text(QAccessible::Accelerator), QStringLiteral("Alt+T"));
    ASSERT_NE(button->actionInterface(), nullptr);
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

TEST_F(AccessibilityTest, ResultTextsAreReadableOnceAConversionSetsThem)
{
    QAccessibleInterface* time = Interface(IDC_STATIC_TIME);
    QAccessibleInterface* reverse = Interface(IDC_STATIC_REVERSE_TIME);
    ASSERT_NE(time, nullptr);
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(time->role(), QAccessible::StaticText);
    EXPECT_EQ(reverse->role(), QAccessible::StaticText);
    EXPECT_FALSE(time->state().invisible);
    EXPECT_FALSE(reverse->state().invisible);

    // Pressing the button through its accessible action, as a screen reader's user would. The
    // action animates the click: the button comes up, and converts, a moment later.
    bool converted = false;
    const std::vector<ShownMessageBox> boxes = WithMessageBoxes([&] {
        Interface(IDC_BUTTON_CONVERT)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        converted = QTest::qWaitFor([&] { return !reverse->text(QAccessible::Name).isEmpty(); }, kEventCapMs);
    });
    ProcessEvents();
    ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    ASSERT_TRUE(converted) << "the press action did not convert";

    // The defaults 2011-01-01 00:00:00 and reverse timestamp 0, in this suite's zone CST-8.
    EXPECT_EQ(time->text(QAccessible::Name), QStringLiteral("2011-01-01 00:00:00"));
    EXPECT_EQ(reverse->text(QAccessible::Name), QStringLiteral("1970-01-01 08:00:00"));
}

TEST_F(AccessibilityTest, DialogIsAWindowNamedZovOzirorWithEveryControlReachable)
{
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dialog.Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("zov-oziror"));
    // A screen reader walks the tree from the window: every control the program addresses is in it.
    for (const int id : {IDC_EDIT_YEAR, IDC_EDIT_MONTH, IDC_EDIT_DAY, IDC_EDIT_HOUR, IDC_EDIT_MINUTE,
             IDC_EDIT_SECOND, IDC_EDIT_TIMESTAMP, IDC_EDIT_REVERSE_TIMESTAMP, IDC_BUTTON_CONVERT,
             IDC_STATIC_TIME, IDC_STATIC_REVERSE_TIME}) {
        QAccessibleInterface* control = Interface(id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parent(), window) << "control " << id;
        EXPECT_GE(window->indexOfChild(control), 0) << "control " << id;
    }
}

} // namespace
