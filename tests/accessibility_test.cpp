// What a screen reader gets from the dialogs, read through Qt's accessibility interfaces (the
// objects Qt's AT-SPI bridge serves on a desktop): each edit box and result text named after its
// label and inside its group, results readable as text, a conversion's results told through the
// focused control, and the about box's link a link with its address.
//
// The offscreen platform has no accessibility bridge, so QAccessible::isActive() stays false here
// (setActive only forwards to a bridge) and no change events are delivered; the interfaces
// themselves come from Qt Widgets' own factory, and ours, and answer all the same.
// tests/e2e/accessibility.sh reads the same over AT-SPI from the running program.

#include "about/AboutDlg.h"
#include "dialog/VelkorDlg.h"
#include "platform/HyperLink.h"
#include "res/resource.h"
#include "tests/support/QtTestSupport.h"

#include <QAccessible>
#include <QGroupBox>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

QAccessibleInterface* InterfaceOf(QWidget* widget)
{
    return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

// The interfaces that `control` names as its labels (Qt's labelled-by).
std::vector<QAccessibleInterface*> LabelsOf(QAccessibleInterface* control)
{
    std::vector<QAccessibleInterface*> labels;
    for (const auto& [other, relation] : control->relations(QAccessible::Label))
        labels.push_back(other);
    return labels;
}

class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dialog.Create());
        ProcessEvents();
    }

    void TearDown() override { dialog.DestroyWindow(); }

    // The interface a screen reader gets for control `id`.
    QAccessibleInterface* Interface(int id) { return InterfaceOf(dialog.Window()->Control(id)); }

    // Presses 转换 through its accessible action, as a screen reader's user would, and waits until
    // the command has run. The action animates the click: the button converts a moment later.
    void ConvertByPressAction()
    {
        QAccessibleInterface* result = Interface(IDC_STATIC_REVERSE_TIME);
        const QString before = result->text(QAccessible::Value);
        EditOf(dialog, IDC_EDIT_REVERSE_TIMESTAMP)->setText(before.isEmpty() ? "0" : "1");
        bool converted = false;
        const std::vector<ShownMessageBox> boxes = WithMessageBoxes([&] {
            Interface(IDC_BUTTON_CONVERT)
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
            converted = QTest::qWaitFor([&] { return result->text(QAccessible::Value) != before; }, kEventCapMs);
        });
        ProcessEvents();
        ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        ASSERT_TRUE(converted) << "the press action did not convert";
    }

    CVelkorDlg dialog;
};

TEST_F(AccessibilityTest, EachValueIsNamedAfterItsLabelAndLiesInItsGroup)
{
    struct Expected {
        int id;
        QAccessible::Role role;
        const char16_t* label; // the label's own text, and the control's name
        const char16_t* group;
    };
    const Expected controls[] = {
        {IDC_EDIT_YEAR, QAccessible::EditableText, u"年", u"待转换时间"},
        {IDC_EDIT_MONTH, QAccessible::EditableText, u"月", u"待转换时间"},
        {IDC_EDIT_DAY, QAccessible::EditableText, u"日", u"待转换时间"},
        {IDC_EDIT_HOUR, QAccessible::EditableText, u"时", u"待转换时间"},
        {IDC_EDIT_MINUTE, QAccessible::EditableText, u"分", u"待转换时间"},
        {IDC_EDIT_SECOND, QAccessible::EditableText, u"秒", u"待转换时间"},
        {IDC_EDIT_REVERSE_TIMESTAMP, QAccessible::EditableText, u"时间戳", u"反向转换"},
        {IDC_EDIT_TIMESTAMP, QAccessible::EditableText, u"时间戳", u"转换结果"},
        {IDC_STATIC_TIME, QAccessible::StaticText, u"对应时间", u"转换结果"},
        {IDC_STATIC_REVERSE_TIME, QAccessible::StaticText, u"对应时间", u"反向转换"},
    };
    for (const Expected& e : controls) {
        SCOPED_TRACE(testing::Message() << "control " << e.id);
        QAccessibleInterface* control = Interface(e.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->role(), e.role);
        // The label's words and no more: a screen reader says the label, and the name too where it
        // differs from the label (Orca 48), so a longer name repeats the label. The group gives the
        // context.
        EXPECT_EQ(control->text(QAccessible::Name), ToQString(e.label));

        // Its label says it is the label for this control, and the control says so back.
        const std::vector<QAccessibleInterface*> labels = LabelsOf(control);
        const auto label = std::find_if(labels.begin(), labels.end(),
            [](QAccessibleInterface* l) { return l->role() == QAccessible::StaticText; });
        ASSERT_NE(label, labels.end()) << "no label";
        EXPECT_EQ((*label)->text(QAccessible::Name), ToQString(e.label));
        bool labelsIt = false;
        for (const auto& [other, relation] : (*label)->relations(QAccessible::Labelled))
            labelsIt = labelsIt || other->object() == control->object();
        EXPECT_TRUE(labelsIt) << "the label does not name the control as labelled by it";

        // The group box around it on screen is its parent, which a screen reader says on entering.
        QAccessibleInterface* group = control->parent();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->role(), QAccessible::Grouping);
        EXPECT_EQ(group->text(QAccessible::Name), ToQString(e.group));
        EXPECT_GE(group->indexOfChild(control), 0);
        EXPECT_EQ(group->parent()->object(), dialog.Window());
    }
    // The button stands in no group.
    EXPECT_EQ(Interface(IDC_BUTTON_CONVERT)->parent()->object(), dialog.Window());
}

TEST_F(AccessibilityTest, ControlsOfAGroupLieWithinItsRectangle)
{
    for (QGroupBox* group : dialog.Window()->findChildren<QGroupBox*>()) {
        QAccessibleInterface* grouping = InterfaceOf(group);
        std::vector<QAccessibleInterface*> members;
        for (int i = 0; i < grouping->childCount(); ++i)
            members.push_back(grouping->child(i));
        EXPECT_FALSE(members.empty()) << group->title().toStdString();
        for (QAccessibleInterface* member : members)
            EXPECT_TRUE(grouping->rect().contains(member->rect()))
                << member->object()->objectName().toStdString() << " sticks out of " << group->title().toStdString();
    }
}

// The grouping is the screen reader's alone: the controls stay children of the dialog, as the
// template has them, so a style file's "QDialog > QLabel" reaches every label, and a group box
// hidden or disabled leaves the controls on it as they are. A group lists its controls in template
// order, and the dialog its group boxes and ungrouped controls.
TEST_F(AccessibilityTest, GroupsAreTheScreenReadersAloneAndListTheirControlsInTemplateOrder)
{
    DialogWindow* window = dialog.Window();
    QAccessibleInterface* year = Interface(IDC_EDIT_YEAR);
    ASSERT_EQ(year->parent()->text(QAccessible::Name), QStringLiteral("待转换时间"));
    auto* group = qobject_cast<QGroupBox*>(year->parent()->object());
    ASSERT_NE(group, nullptr);
    for (const int id : {IDC_EDIT_YEAR, IDC_EDIT_TIMESTAMP, IDC_STATIC_TIME, IDC_STATIC_REVERSE_TIME})
        EXPECT_EQ(window->Control(id)->parentWidget(), window) << "control " << id;

    QStringList order;
    for (int i = 0; i < year->parent()->childCount(); ++i) {
        QAccessibleInterface* member = year->parent()->child(i);
        order << member->text(QAccessible::Name);
        EXPECT_EQ(member->parent()->object(), group);
    }
    EXPECT_EQ(order.join(u' '), QStringLiteral("年 月 日 时 分 秒 年 月 日 时 分 秒"));
    QStringList top;
    QAccessibleInterface* dialogInterface = InterfaceOf(window);
    for (int i = 0; i < dialogInterface->childCount(); ++i)
        top << dialogInterface->child(i)->text(QAccessible::Name);
    EXPECT_EQ(top.join(u' '), QStringLiteral("转换(T) 待转换时间 转换结果 反向转换"));

    group->hide();
    group->setEnabled(false);
    EXPECT_TRUE(window->Control(IDC_EDIT_YEAR)->isVisible());
    EXPECT_TRUE(window->Control(IDC_EDIT_YEAR)->isEnabled());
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

TEST_F(AccessibilityTest, ResultTextsKeepTheirNameAndShowTheirValueAsText)
{
    QAccessibleInterface* time = Interface(IDC_STATIC_TIME);
    QAccessibleInterface* reverse = Interface(IDC_STATIC_REVERSE_TIME);
    for (QAccessibleInterface* result : {time, reverse}) {
        EXPECT_FALSE(result->state().invisible);
        EXPECT_TRUE(result->state().readOnly);
        EXPECT_EQ(result->text(QAccessible::Value), QString());
        ASSERT_NE(result->textInterface(), nullptr);
        EXPECT_EQ(result->textInterface()->characterCount(), 0);
    }

    ConvertByPressAction();

    // The defaults 2011-01-01 00:00:00 and reverse timestamp 0, in this suite's zone CST-8.
    const std::pair<QAccessibleInterface*, QString> shown[] = {
        {time, QStringLiteral("2011-01-01 00:00:00")},
        {reverse, QStringLiteral("1970-01-01 08:00:00")},
    };
    for (const auto& [result, text] : shown) {
        EXPECT_EQ(result->text(QAccessible::Value), text);
        QAccessibleTextInterface* readable = result->textInterface();
        EXPECT_EQ(readable->text(0, readable->characterCount()), text);
        // By character, where it stands on screen, as a screen reader reviews it.
        const QRect first = readable->characterRect(0);
        EXPECT_TRUE(result->rect().contains(first.center())) << text.toStdString();
        EXPECT_EQ(readable->offsetAtPoint(readable->characterRect(5).center()), 5);
    }
    EXPECT_EQ(time->text(QAccessible::Name), QStringLiteral("对应时间"));
    EXPECT_EQ(reverse->text(QAccessible::Name), QStringLiteral("对应时间"));
}

TEST_F(AccessibilityTest, AConversionTellsItsResultsThroughTheFocusedControlUntilTheFocusMoves)
{
    QLineEdit* year = EditOf(dialog, IDC_EDIT_YEAR);
    QLineEdit* month = EditOf(dialog, IDC_EDIT_MONTH);
    dialog.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Window(), kEventCapMs));
    year->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return year->hasFocus(); }, kEventCapMs));

    // What changed, in template order: the timestamp box, and both result texts.
    const QString results = QStringLiteral("转换结果 时间戳 1293811200，转换结果 对应时间 2011-01-01 "
                                           "00:00:00，反向转换 对应时间 1970-01-01 08:00:00");
    ConvertByPressAction();
    EXPECT_TRUE(year->hasFocus()) << "the focus moved";
    EXPECT_EQ(InterfaceOf(year)->text(QAccessible::Description), results);

    month->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return month->hasFocus(); }, kEventCapMs));
    EXPECT_EQ(InterfaceOf(year)->text(QAccessible::Description), QString())
        << "stale results on the year box";
    EXPECT_EQ(InterfaceOf(month)->text(QAccessible::Description), QString());

    // The same date again, another reverse timestamp: the time text is written again and told again,
    // the timestamp box holds what it held and is not.
    ConvertByPressAction();
    EXPECT_EQ(InterfaceOf(month)->text(QAccessible::Description),
        QStringLiteral("转换结果 对应时间 2011-01-01 00:00:00，反向转换 对应时间 1970-01-01 08:00:01"));
}

TEST_F(AccessibilityTest, DialogIsAWindowNamedZovOzirorWithEveryControlReachable)
{
    QAccessibleInterface* window = InterfaceOf(dialog.Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("zov-oziror"));
    // A screen reader walks the tree down from the window: every control the program addresses is
    // in it, and each one's parent leads back up to the window.
    for (const int id : {IDC_EDIT_YEAR, IDC_EDIT_MONTH, IDC_EDIT_DAY, IDC_EDIT_HOUR, IDC_EDIT_MINUTE,
             IDC_EDIT_SECOND, IDC_EDIT_TIMESTAMP, IDC_EDIT_REVERSE_TIMESTAMP, IDC_BUTTON_CONVERT,
             IDC_STATIC_TIME, IDC_STATIC_REVERSE_TIME}) {
        QAccessibleInterface* control = Interface(id);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* up = control;
        while (up != nullptr && up->object() != dialog.Window()) {
            QAccessibleInterface* parent = up->parent();
            ASSERT_NE(parent, nullptr) << "control " << id;
            EXPECT_GE(parent->indexOfChild(up), 0) << "control " << id;
            up = parent;
        }
    }
}

TEST(AboutBoxAccessibilityTest, LinkIsALinkToTheMakersAddressThatAPressOpens)
{
    std::vector<std::u16string> opened;
    CXTHyperLink::SetOpener([&opened](std::u16string_view url) {
        opened.emplace_back(url);
        return std::intptr_t {42};
    });
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    QAccessibleInterface* link = InterfaceOf(about.Window()->Control(IDC_LINK));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), QStringLiteral("example.org"));
    EXPECT_EQ(link->text(QAccessible::Value), ToQString(CAboutDlg::kMakerUrl));
    EXPECT_EQ(link->text(QAccessible::Description), ToQString(CAboutDlg::kMakerUrl));
    EXPECT_FALSE(link->state().focusable) << "the link never takes the focus";
    ASSERT_NE(link->actionInterface(), nullptr);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, std::vector<std::u16string> {CAboutDlg::kMakerUrl});
    about.DestroyWindow();
    CXTHyperLink::SetOpener(nullptr);
}

} // namespace
