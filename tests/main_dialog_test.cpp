// The main dialog as built from its template: controls, styles, tab order, geometry, defaults.

#include "dialog/VelkorDlg.h"
#include "platform/DialogUnits.h"
#include "platform/SkinManager.h"
#include "platform/WinApp.h"
#include "res/resource.h"
#include "tests/support/QtTestSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// IsKind maps each value to one Qt class: Edit to QLineEdit, Static to QLabel, Button to
// QPushButton and Group to QGroupBox. Edit also decides whether a row's text is compared, because
// the edit boxes open with default numbers in them.
enum class Kind { Edit, Static, Button, Group };

// One row of kExpected. Rows are matched with the built controls by position, so the order of the
// table is itself part of what is expected: row i must describe the i-th entry of Controls().
struct ExpectedControl {
    // -1 marks a control that is matched by its position alone. With any other value, looking the
    // id up through the window must give the same widget.
    int id;
    Kind kind;
    const char16_t* text;
    // In dialog units, not pixels. MapDialogRect turns them into pixels with the base units
    // measured from the dialog's own font before the comparison.
    int x, y, cx, cy;
    // Checked both ways: a true row must have Qt::StrongFocus, and a false row must not.
    bool tabStop;
};

// The dialog as its users see it, written out independently of the template data.
const ExpectedControl kExpected[] = {
    {IDC_EDIT_YEAR, Kind::Edit, u"", 51, 21, 73, 12, true},
    {IDC_EDIT_MONTH, Kind::Edit, u"", 51, 36, 73, 12, true},
    {IDC_EDIT_DAY, Kind::Edit, u"", 51, 51, 73, 12, true},
    {IDC_EDIT_HOUR, Kind::Edit, u"", 51, 66, 73, 12, true},
    {IDC_EDIT_MINUTE, Kind::Edit, u"", 51, 81, 73, 12, true},
    {IDC_EDIT_SECOND, Kind::Edit, u"", 51, 96, 73, 12, true},
    {IDC_EDIT_REVERSE_TIMESTAMP, Kind::Edit, u"", 205, 33, 73, 12, true},
    {IDC_BUTTON_CONVERT, Kind::Button, u"转换(&T)", 310, 11, 62, 165, true},
    {IDC_EDIT_TIMESTAMP, Kind::Edit, u"", 51, 133, 73, 12, true},
    {IDC_STATIC_TIME, Kind::Static, u"", 51, 160, 95, 9, false},
    {IDC_STATIC_REVERSE_TIME, Kind::Static, u"", 205, 67, 95, 8, false},
    {-1, Kind::Group, u"待转换时间", 7, 7, 142, 107, false},
    {-1, Kind::Static, u"年", 21, 23, 9, 8, false},
    {-1, Kind::Static, u"月", 21, 38, 9, 8, false},
    {-1, Kind::Static, u"日", 21, 53, 9, 8, false},
    {-1, Kind::Static, u"时", 21, 68, 9, 8, false},
    {-1, Kind::Static, u"分", 21, 83, 9, 8, false},
    {-1, Kind::Group, u"转换结果", 7, 119, 142, 58, false},
    {-1, Kind::Static, u"时间戳", 15, 136, 25, 8, false},
    {-1, Kind::Static, u"对应时间", 15, 160, 33, 8, false},
    {-1, Kind::Group, u"反向转换", 157, 7, 146, 169, false},
    {-1, Kind::Static, u"时间戳", 163, 35, 25, 8, false},
    {-1, Kind::Static, u"对应时间", 163, 67, 33, 8, false},
    {-1, Kind::Static, u"秒", 21, 98, 9, 8, false},
};

// The four classes do not derive from one another, so at most one cast succeeds and the order of
// the tries does not matter. A group box needs its own branch because its caption is a title, not
// a text.
QString TextOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QPushButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    // A null QString compares equal to an empty one, so a widget of some other class would still
    // match a row with empty text. The separate IsKind check is what catches it.
    return {};
}

// qobject_cast also accepts derived classes, so the dialog may use its own subclass of, say,
// QLineEdit and still match Kind::Edit.
bool IsKind(QWidget* w, Kind kind)
{
    switch (kind) {
    case Kind::Edit:
        return qobject_cast<QLineEdit*>(w) != nullptr;
    case Kind::Static:
        return qobject_cast<QLabel*>(w) != nullptr;
    case Kind::Button:
        return qobject_cast<QPushButton*>(w) != nullptr;
    case Kind::Group:
        return qobject_cast<QGroupBox*>(w) != nullptr;
    }
    return false;
}

// Each test gets a new fixture object and so a dialog of its own, which lets a test move the focus
// or type without affecting the next one.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use
        // dialog.Window() without a check for null. TearDown still runs in that case.
        ASSERT_TRUE(dialog.Create());
        ProcessEvents();
    }
    void TearDown() override { dialog.DestroyWindow(); }

    // The controls in template order, which is also their z-order among the controls of one parent
    // (the window, or the group box that encloses them). Qt lists a widget's children from the
    // bottom of the stack to the top.
    [[nodiscard]] QList<QWidget*> Controls() const
    {
        const std::vector<QWidget*>& built = dialog.Window()->Controls();
        const QList<QWidget*> controls(built.begin(), built.end());
        // A group box is a control and a parent at once, so every control is tried as a parent,
        // and the window is added as the last one. For a control that encloses no others both
        // lists stay empty and compare equal.
        for (QWidget* parent : controls + QList<QWidget*> {dialog.Window()}) {
            // Filled from the front, because Qt lists the bottom widget first. Children listed as
            // day, month, year come out as year, month, day, the order of the template. Children
            // that are not among the template's controls are left out, so helper widgets do not
            // disturb the comparison.
            QList<QWidget*> stacked;
            for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (controls.contains(child))
                    stacked.prepend(child);
            QList<QWidget*> inTemplateOrder;
            for (QWidget* control : controls)
                if (control->parentWidget() == parent)
                    inTemplateOrder.append(control);
            // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value. A wrong stacking order is reported for its parent, and the caller
            // still gets its list.
            EXPECT_EQ(stacked, inTemplateOrder) << "z-order in " << parent->objectName().toStdString();
        }
        return controls;
    }

    CVelkorDlg dialog;
};

TEST_F(MainDialogTest, WindowIsTheFixedSizeZovOziror)
{
    QDialog* window = dialog.Window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("zov-oziror"));
    // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized, so
    // comparing them needs no particular pixel size here.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the dialog must not be resizable";
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window->parentWidget(), nullptr) << "an unowned window with its own task-bar entry";
}

TEST_F(MainDialogTest, FontIsTheSongFaceAtNinePoints)
{
    // QFontInfo describes the font that was really matched, while QFont holds only the request.
    // The test therefore fails where the face is not installed and another one is put in its
    // place.
    const QFontInfo info(dialog.Window()->font());
    EXPECT_EQ(info.family(), QStringLiteral("AR PL UMing CN"));
    // Nine points at 96 dots to the inch are 9 * 96 / 72 = 12 pixels.
    EXPECT_EQ(info.pixelSize(), 12);
}

TEST_F(MainDialogTest, ControlsFollowTheTemplateInKindTextAndDialogUnits)
{
    // The base units are measured again here instead of being asked of the dialog, so an error in
    // the dialog's own measurement shows up as wrong rectangles.
    const QFontMetrics metrics(dialog.Window()->font());
    const int alphabet
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The text has 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it to the nearest pixel. A width of 312 gives 12, then 13 / 2 = 6; a
    // width of 338 gives 13, then 14 / 2 = 7.
    const DialogBaseUnits base {(alphabet / 26 + 1) / 2, metrics.height()};
    // With a base of zero every expected rectangle would collapse, and the comparisons below would
    // say nothing about the layout.
    ASSERT_GT(base.cx, 0);
    ASSERT_GT(base.cy, 0);

    const PixelRect client = MapDialogRect(0, 0, 379, 183, base);
    EXPECT_EQ(dialog.Window()->size(), QSize(client.width, client.height));

    const QList<QWidget*> controls = Controls();
    // Fatal, because the loop indexes controls by the row number and would run past its end if the
    // dialog had built fewer of them.
    ASSERT_EQ(controls.size(), static_cast<qsizetype>(std::size(kExpected)));
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        const ExpectedControl& e = kExpected[i];
        QWidget* w = controls[static_cast<qsizetype>(i)];
        SCOPED_TRACE(testing::Message() << "control #" << i + 1 << " id " << e.id);
        EXPECT_TRUE(IsKind(w, e.kind));
        if (e.id != -1) {
            EXPECT_EQ(dialog.Window()->Control(e.id), w);
        }
        // The edit rows carry an empty text in the table although the boxes show defaults by now;
        // OpensWithTheDefaultsAndTheYearSelected checks those.
        if (e.kind != Kind::Edit) {
            EXPECT_EQ(TextOf(w), ToQString(e.text));
        }
        // With a base of 6 by 12, for example, the button's 62 units of width become 62 * 6 / 4 =
        // 93 pixels, and an edit box's 12 units of height become 12 * 12 / 8 = 18.
        const PixelRect r = MapDialogRect(e.x, e.y, e.cx, e.cy, base);
        EXPECT_EQ(InWindow(*w), QRect(r.x, r.y, r.width, r.height));
        // isVisibleTo asks whether the control would show once the dialog does, so the answer does
        // not depend on the window being on the screen already.
        EXPECT_TRUE(w->isVisibleTo(dialog.Window()));
        EXPECT_TRUE(w->isEnabled());
        EXPECT_EQ(w->focusPolicy() == Qt::StrongFocus, e.tabStop);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_TRUE(edit->hasFrame());
            EXPECT_FALSE(edit->isReadOnly());
            // 32767 is the limit a QLineEdit starts with, so this holds as long as nobody calls
            // setMaxLength with another value.
            EXPECT_EQ(edit->maxLength(), 32767) << "no length limit of the program's own";
            EXPECT_EQ(edit->validator(), nullptr) << "any text may be typed";
        }
    }
    auto* convert = ControlOf<QPushButton>(dialog, IDC_BUTTON_CONVERT);
    ASSERT_NE(convert, nullptr);
    EXPECT_FALSE(convert->isDefault());
    // Qt turns autoDefault on by itself for push buttons inside a QDialog, and such a button is
    // clicked by Enter when it has the focus. The dialog has to switch it off.
    EXPECT_FALSE(convert->autoDefault()) << "Enter must never click the convert button";
}

TEST_F(MainDialogTest, TabVisitsTheNineStopsInTemplateOrderAndWraps)
{
    // The year box stands at both ends so that the last step tests the wrap. The reverse timestamp
    // and the button come before the timestamp box, following the template and not the layout on
    // screen.
    const int order[] = {IDC_EDIT_YEAR, IDC_EDIT_MONTH, IDC_EDIT_DAY, IDC_EDIT_HOUR, IDC_EDIT_MINUTE,
        IDC_EDIT_SECOND, IDC_EDIT_REVERSE_TIMESTAMP, IDC_BUTTON_CONVERT, IDC_EDIT_TIMESTAMP, IDC_EDIT_YEAR};
    QWidget* w = dialog.Window()->Control(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        // The focus chain is a ring through all widgets of the window, labels and group boxes
        // included, so those that Tab does not stop at are stepped over. The walk ends at the
        // latest when it is back at a stop.
        w = w->nextInFocusChain();
        while (w->focusPolicy() != Qt::StrongFocus)
            w = w->nextInFocusChain();
        EXPECT_EQ(w, dialog.Window()->Control(order[i])) << "stop " << i;
    }
}

TEST_F(MainDialogTest, OpensWithTheDefaultsAndTheYearSelected)
{
    const std::pair<int, const char*> boxes[] = {
        {IDC_EDIT_YEAR, "2011"},
        {IDC_EDIT_MONTH, "1"},
        {IDC_EDIT_DAY, "1"},
        {IDC_EDIT_HOUR, "0"},
        {IDC_EDIT_MINUTE, "0"},
        {IDC_EDIT_SECOND, "0"},
        {IDC_EDIT_TIMESTAMP, "0"},
        {IDC_EDIT_REVERSE_TIMESTAMP, "0"},
    };
    for (const auto& [id, text] : boxes)
        EXPECT_EQ(EditOf(dialog, id)->text(), QString::fromLatin1(text)) << "box " << id;
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_TIME)->text(), QString());
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_REVERSE_TIME)->text(), QString());

    QLineEdit* year = EditOf(dialog, IDC_EDIT_YEAR);
    // hasFocus is true only in an active window, which a test run may not get. focusWidget names
    // the control that will have the focus once the window is active.
    EXPECT_TRUE(year->hasFocus() || dialog.Window()->focusWidget() == year);
    // The whole text is selected, so the first key typed replaces the year.
    EXPECT_EQ(year->selectedText(), QStringLiteral("2011"));
}

TEST_F(MainDialogTest, IsCentredInThePrimaryWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed before the window manager adds its frame, so allow a frame's width of difference.
    const QRect placed = dialog.Window()->frameGeometry();
    // Centres are compared, so the check holds for any size of dialog and screen; the difference
    // may go either way.
    EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 3);
    EXPECT_LE(std::abs(placed.center().y() - area.center().y()), 3);
    EXPECT_TRUE(area.contains(placed));
}

TEST_F(MainDialogTest, ReadingRightAfterOpeningGivesBackTheDefaults)
{
    // With true the data goes from the boxes to the members. The values match the texts checked in
    // OpensWithTheDefaultsAndTheYearSelected, so opening and reading agree without a key being
    // pressed.
    EXPECT_TRUE(dialog.ExchangeData(true));
    EXPECT_EQ(dialog.m_nYear, 2011);
    EXPECT_EQ(dialog.m_nMonth, 1);
    EXPECT_EQ(dialog.m_nDay, 1);
    EXPECT_EQ(dialog.m_nHour, 0);
    EXPECT_EQ(dialog.m_nMinute, 0);
    EXPECT_EQ(dialog.m_nSecond, 0);
    EXPECT_EQ(dialog.m_nTimestamp, 0);
    EXPECT_EQ(dialog.m_nReverseTimestamp, 0);
}

TEST_F(MainDialogTest, F1WithoutAHelpFileSaysSoAndChangesNothing)
{
    QLineEdit* month = EditOf(dialog, IDC_EDIT_MONTH);
    month->setFocus();
    // The box is modal and would block keyClick until answered, so the key press runs inside
    // WithMessageBoxes, which hands back a record of what was shown.
    const auto boxes = WithMessageBoxes([&] { QTest::keyClick(month, Qt::Key_F1); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("启动帮助失败。"));
    EXPECT_EQ(boxes[0].title, ToQString(GetApp()->GetTitle()));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].buttons, QStringList {QStringLiteral("确定")});
    EXPECT_EQ(month->text(), QStringLiteral("1"));

    // With a modifier held, F1 is not the help key.
    EXPECT_TRUE(WithMessageBoxes([&] { QTest::keyClick(month, Qt::Key_F1, Qt::ShiftModifier); }).empty());
}

TEST_F(MainDialogTest, EditMenusReadAsOnAChineseDesktop)
{
    // createStandardContextMenu hands ownership to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(EditOf(dialog, IDC_EDIT_YEAR)->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    // Searched for the word rather than compared whole, because Qt's menu texts can also carry a
    // mnemonic and a shortcut.
    const QString all = texts.join(u'|');
    EXPECT_TRUE(all.contains(QStringLiteral("复制"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("粘贴"))) << all.toStdString();
}

TEST(AppTitle, FollowsTheExecutableFileName)
{
    // Only the last extension of the file name is dropped, so a.b.exe gives a.b. A dot in a
    // directory name does not count, and a name whose only dot comes first is kept whole.
    const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"/usr/bin/zov-oziror", u"zov-oziror"},
        {u"/tmp/copy/Foo.bin", u"Foo"},
        {u"/opt/a.b.exe", u"a.b"},
        {u"/opt/dir.d/tool", u"tool"},
        {u"/home/u/.hidden", u".hidden"},
    };
    for (const auto& [path, title] : rows)
        EXPECT_EQ(TitleFromModulePath(path), std::u16string(title)) << ToQString(path).toStdString();
    // The help file lies beside the executable: .HLP takes the place of an extension, or is
    // appended where there is none.
    EXPECT_EQ(HelpFileFromModulePath(u"/opt/Foo.bin"), u"/opt/Foo.HLP");
    EXPECT_EQ(HelpFileFromModulePath(u"/usr/bin/zov-oziror"), u"/usr/bin/zov-oziror.HLP");
}

// A style file reaches the dialog's labels and edit boxes as the dialog's own children, as the
// template has them, those drawn on a group box included.
TEST(StyleFileSelectors, TheDialogsChildSelectorsReachEveryLabelAndEditBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("zunda.style")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In Qt's style sheets ">" matches direct children only, and a label inside a group box has
    // that box as its parent. The rule must reach those labels all the same, which is what the
    // loops below check.
    file.write("QDialog > QLabel { color: #102030; } QDialog > QLineEdit { color: #405060; }");
    // Closing writes out the buffered bytes, so the loader finds the whole file.
    file.close();
    ASSERT_TRUE(XTPSkinManager()->LoadSkin(ToU16(file.fileName()).c_str()));

    CVelkorDlg dialog;
    ASSERT_TRUE(dialog.Create());
    ProcessEvents();
    const QList<QLabel*> labels = dialog.Window()->findChildren<QLabel*>();
    const QList<QLineEdit*> edits = dialog.Window()->findChildren<QLineEdit*>();
    // The counts keep the loops below from passing on empty lists. Twelve is the number of Static
    // rows in kExpected, and eight that of its Edit rows.
    EXPECT_EQ(labels.size(), 12); // ten captions, two result texts
    EXPECT_EQ(edits.size(), 8);
    for (QLabel* label : labels)
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x10, 0x20, 0x30)) << label->text().toStdString();
    for (QLineEdit* edit : edits)
        EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(0x40, 0x50, 0x60)) << edit->objectName().toStdString();
    dialog.DestroyWindow();
    // The style sheet belongs to the application, not to this dialog, so it is cleared for the
    // tests that follow.
    qApp->setStyleSheet(QString());
}

// A font size beyond the largest the skin kit takes (1638 pt, 2184 px at 96 to the inch) is an
// invalid value: its declaration is passed over, in the font shorthand too, and the rest of the rule
// applies. The largest itself is taken.
TEST(StyleFileFonts, ASizeBeyondTheLargestIsPassedOver)
{
    // A dialog opened before the style is loaded supplies the fonts to compare with. It has to
    // come first, since the style applies to the whole application.
    CVelkorDlg plain;
    ASSERT_TRUE(plain.Create());
    ProcessEvents();
    const QFont plainLabel = plain.Window()->findChildren<QLabel*>().front()->font();
    const QFont plainEdit = EditOf(plain, IDC_EDIT_YEAR)->font();
    plain.DestroyWindow();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("zunda.style")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One rule for each case: a size far over the limit, a size one pixel over it inside the
    // shorthand (1638 * 96 / 72 = 2184), and the limit itself.
    file.write("QLabel { font-size: 999999pt; color: #102030 }\n"
               "QLineEdit { font: bold 2185px \"DejaVu Sans\"; color: #405060 }\n"
               "QPushButton { font-size: 1638pt }\n");
    file.close();
    ASSERT_TRUE(XTPSkinManager()->LoadSkin(ToU16(file.fileName()).c_str()));

    CVelkorDlg dialog;
    ASSERT_TRUE(dialog.Create());
    ProcessEvents();
    for (QLabel* label : dialog.Window()->findChildren<QLabel*>()) {
        EXPECT_EQ(label->font().pointSizeF(), plainLabel.pointSizeF()) << label->text().toStdString();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x10, 0x20, 0x30));
    }
    QLineEdit* year = EditOf(dialog, IDC_EDIT_YEAR);
    // A QFont holds its size in pixels or in points and reports -1 for the other, so both are
    // compared. The weight must be unchanged too, as the shorthand is dropped with its "bold".
    EXPECT_EQ(year->font().pixelSize(), plainEdit.pixelSize());
    EXPECT_EQ(year->font().pointSizeF(), plainEdit.pointSizeF());
    EXPECT_EQ(year->font().bold(), plainEdit.bold());
    EXPECT_EQ(year->palette().color(QPalette::Text), QColor(0x40, 0x50, 0x60));
    EXPECT_EQ(ControlOf<QPushButton>(dialog, IDC_BUTTON_CONVERT)->font().pointSizeF(), 1638.0);
    dialog.DestroyWindow();
    qApp->setStyleSheet(QString());
}

} // namespace
