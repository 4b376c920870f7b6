// The main dialog as a window: Enter dropped before any control sees it, the keyboard interface that
// stays, the system menu with its about entry, the system commands, the icons and the minimised
// painting, and the ways the dialog ends.

#include "about/AboutDlg.h"
#include "dialog/VelkorDlg.h"
#include "platform/Icon.h"
#include "platform/SystemMenu.h"
#include "platform/WinApp.h"
#include "res/resource.h"
#include "tests/support/AboutBoxes.h"
#include "tests/support/QtTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

constexpr int kBoxes[] = {IDC_EDIT_YEAR, IDC_EDIT_MONTH, IDC_EDIT_DAY, IDC_EDIT_HOUR, IDC_EDIT_MINUTE,
    IDC_EDIT_SECOND, IDC_EDIT_REVERSE_TIMESTAMP, IDC_EDIT_TIMESTAMP};

const QString kAboutItem = QStringLiteral("关于 Velkor(&A)...");
const QString kCloseItem = QStringLiteral("关闭(&C)\tAlt+F4");

// Everything the user reads in the dialog: the eight boxes, then the two time texts.
QStringList Texts(const CDialog& dialog)
{
    QStringList texts;
    for (int id : kBoxes)
        texts << EditOf(dialog, id)->text();
    texts << LabelOf(dialog, IDC_STATIC_TIME)->text() << LabelOf(dialog, IDC_STATIC_REVERSE_TIME)->text();
    return texts;
}

// Counts the Enter presses that reach a widget. An object's own filters run after the
// application's, so a press the dialog's filter consumed is never counted.
class EnterSpy final : public QObject {
public:
    explicit EnterSpy(QWidget* widget) { widget->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                ++presses;
        }
        return false;
    }
};

struct MenuRow {
    QString text; // empty for a separator
    bool separator;
    bool enabled;
    friend bool operator==(const MenuRow&, const MenuRow&) = default;
};

void PrintTo(const MenuRow& row, std::ostream* os)
{
    *os << (row.separator ? std::string("----") : row.text.toStdString()) << (row.enabled ? "" : " (greyed)");
}

std::vector<MenuRow> RowsOf(const QMenu& menu)
{
    std::vector<MenuRow> rows;
    for (QAction* action : menu.actions())
        rows.push_back(
            {action->isSeparator() ? QString() : action->text(), action->isSeparator(), action->isEnabled()});
    return rows;
}

// How a test chooses an item of an open menu: with the keyboard, or through the item's accessible
// Press action, as a screen reader or desktop automation does over AT-SPI.
enum class ChooseBy { Keyboard, PressAction };

// The accessible Press action of `item` in `menu`; false when the menu's interface has no such item.
bool PressThroughAccessibility(QMenu* menu, QAction* item)
{
    QAccessibleInterface* menuInterface = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; menuInterface && i < menuInterface->childCount(); ++i) {
        QAccessibleInterface* child = menuInterface->child(i);
        if (child == nullptr || child->object() != item || child->actionInterface() == nullptr)
            continue;
        child->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
    return false;
}

// Runs `open`; when the dialog's system menu opens, records its rows and then chooses the item
// `choose` (by its text) or, when that is empty, closes the menu. A choice closes the menu before it
// returns: a menu still open after it is closed here, and the rows then end with a row
// "(left open)".
std::vector<MenuRow> WithSystemMenu(const CDialog& dialog, const std::function<void()>& open,
    const QString& choose = {}, ChooseBy by = ChooseBy::Keyboard, QPoint* shownAt = nullptr)
{
    std::vector<MenuRow> rows;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* menu = dialog.Window() ? dialog.Window()->OpenSystemMenu() : nullptr;
        if (menu == nullptr || !menu->isVisible() || !rows.empty())
            return;
        rows = RowsOf(*menu);
        if (shownAt)
            *shownAt = menu->pos();
        for (QAction* action : menu->actions()) {
            if (choose.isEmpty() || action->text() != choose)
                continue;
            if (by == ChooseBy::PressAction) {
                if (!PressThroughAccessibility(menu, action)) {
                    rows.push_back({QStringLiteral("(no accessible item)"), false, false});
                    menu->close();
                    return;
                }
            } else {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            }
            if (menu->isVisible()) {
                rows.push_back({QStringLiteral("(left open)"), false, false});
                menu->close();
            }
            return;
        }
        menu->close();
    });
    poll.start();
    open();
    poll.stop();
    return rows;
}

// The rows of the pop-up menu that a control opened of its own (an edit box's, a result text's),
// which is then closed; empty when none is open.
std::vector<MenuRow> TakeOwnPopup()
{
    ProcessEvents();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (popup == nullptr)
        return {};
    std::vector<MenuRow> rows = RowsOf(*popup);
    popup->close();
    ProcessEvents();
    return rows;
}

void RightClick(QWidget* widget, QPoint at)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

class WindowBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetApp()->m_pMainWnd = &dialog; // as start-up does: the about box's owner
        ASSERT_TRUE(dialog.Create());
        dialog.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Window(), kEventCapMs));
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        GetApp()->m_pMainWnd = nullptr;
    }

    [[nodiscard]] QWidget* Control(int id) const { return dialog.Window()->Control(id); }
    [[nodiscard]] QWidget* Focus() const { return dialog.Window()->focusWidget(); }

    // Converts the defaults, so that both time texts show something, then types a year that
    // nothing has read yet.
    void ConvertThenTypeAYear()
    {
        QTest::keyClick(Control(IDC_BUTTON_CONVERT), Qt::Key_Space);
        ASSERT_FALSE(LabelOf(dialog, IDC_STATIC_TIME)->text().isEmpty());
        ASSERT_FALSE(LabelOf(dialog, IDC_STATIC_REVERSE_TIME)->text().isEmpty());
        EditOf(dialog, IDC_EDIT_YEAR)->setText(QStringLiteral("1999x"));
    }

    CVelkorDlg dialog;
};

// --- Enter ----------------------------------------------------------------------------------------

struct EnterPress {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
};

const EnterPress kEnterPresses[] = {
    {"Enter", Qt::Key_Return, Qt::NoModifier, false},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
    {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, false},
    {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false},
    {"Ctrl+Shift+keypad Enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier | Qt::ControlModifier,
        false},
    {"held Enter repeating", Qt::Key_Return, Qt::NoModifier, true},
};

void Press(QWidget* target, const EnterPress& press)
{
    if (!press.autoRepeat) {
        QTest::keyClick(target, press.key, press.modifiers);
        return;
    }
    // A held key: the first press, then the keyboard's repeats, then one release.
    for (int i = 0; i < 4; ++i) {
        QKeyEvent down(QEvent::KeyPress, press.key, press.modifiers, QStringLiteral("\r"), i > 0);
        QApplication::sendEvent(target, &down);
    }
    QKeyEvent up(QEvent::KeyRelease, press.key, press.modifiers, QStringLiteral("\r"));
    QApplication::sendEvent(target, &up);
}

TEST_F(WindowBehaviourTest, EnterReachesNoControlAndChangesNothingWhereverTheFocusIs)
{
    ConvertThenTypeAYear(); // a conversion now would show a message box; a write would reset the year
    std::vector<int> targets(std::begin(kBoxes), std::end(kBoxes));
    targets.push_back(IDC_BUTTON_CONVERT);
    targets.push_back(IDC_STATIC_TIME); // a result text, focused by a click to copy from it
    targets.push_back(0); // no control focused: the dialog window itself

    for (int id : targets) {
        for (const EnterPress& press : kEnterPresses) {
            SCOPED_TRACE(testing::Message()
                << press.name << " with the focus on " << (id ? std::to_string(id) : "the dialog"));
            QWidget* target = id ? Control(id) : dialog.Window();
            if (id)
                target->setFocus(Qt::TabFocusReason);
            else if (Focus())
                Focus()->clearFocus();
            ASSERT_EQ(Focus(), id ? target : nullptr);
            const QStringList before = Texts(dialog);
            EnterSpy atTarget(target);
            EnterSpy atDialog(dialog.Window());

            const auto boxes = WithMessageBoxes([&] { Press(target, press); });

            EXPECT_EQ(atTarget.presses, 0) << "the control saw Enter";
            EXPECT_EQ(atDialog.presses, 0) << "the dialog's keyboard interface saw Enter";
            EXPECT_TRUE(boxes.empty()) << "first box: " << (boxes.empty() ? "" : boxes[0].text.toStdString());
            EXPECT_EQ(Texts(dialog), before);
            EXPECT_EQ(Focus(), id ? target : nullptr);
            EXPECT_TRUE(dialog.Window()->isVisible());
            EXPECT_EQ(dialog.GetEndCode(), 0);
        }
    }
}

TEST_F(WindowBehaviourTest, OtherKeysStillWorkTheDialog)
{
    QWidget* year = Control(IDC_EDIT_YEAR);
    QWidget* month = Control(IDC_EDIT_MONTH);
    QWidget* convert = Control(IDC_BUTTON_CONVERT);
    auto* time = LabelOf(dialog, IDC_STATIC_TIME);

    year->setFocus(Qt::TabFocusReason);
    QTest::keyClick(year, Qt::Key_Tab);
    EXPECT_EQ(Focus(), month) << "Tab";
    QTest::keyClick(month, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Focus(), year) << "Shift+Tab";

    // A T typed into a box is text, not the access key.
    QTest::keyClick(year, Qt::Key_End);
    QTest::keyClick(year, Qt::Key_T);
    EXPECT_EQ(EditOf(dialog, IDC_EDIT_YEAR)->text(), QStringLiteral("2011t"));
    EXPECT_TRUE(time->text().isEmpty());
    EditOf(dialog, IDC_EDIT_YEAR)->setText(QStringLiteral("2011"));

    QWidget* result = Control(IDC_STATIC_REVERSE_TIME);
    const std::pair<const char*, std::function<void()>> converters[] = {
        {"Alt+T in the year box", [&] { QTest::keyClick(year, Qt::Key_T, Qt::AltModifier); }},
        {"Alt+T in a result text",
            [&] {
                result->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(result, Qt::Key_T, Qt::AltModifier);
            }},
        {"Alt+T on the button", [&] { QTest::keyClick(convert, Qt::Key_T, Qt::AltModifier); }},
        {"T on the focused button", [&] { QTest::keyClick(convert, Qt::Key_T); }},
        {"Space on the focused button", [&] { QTest::keyClick(convert, Qt::Key_Space); }},
    };
    for (const auto& [name, convertBy] : converters) {
        SCOPED_TRACE(name);
        time->clear();
        QWidget* from = std::string_view(name).find("button") != std::string_view::npos ? convert : year;
        from->setFocus(Qt::TabFocusReason);
        // An access key clicks its button a moment later, as the button shows itself pressed.
        const auto boxes = WithMessageBoxes([&] {
            convertBy();
            static_cast<void>(QTest::qWaitFor([&] { return !time->text().isEmpty(); }, kEventCapMs));
        });
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(time->text().isEmpty()) << "no conversion";
    }
}

// Out of memory in the key filter: the shortage is reported and the key still reaches the box.
TEST(KeyFilterOutOfMemory, IsReportedAndTheKeyStillTypes)
{
    class ShortOfMemoryDlg final : public CVelkorDlg {
    public:
        bool FilterDialogMessage(const Message&) override { throw std::bad_alloc(); }
    } dialog;
    GetApp()->m_pMainWnd = &dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.Window(), kEventCapMs));
    auto* year = EditOf(dialog, IDC_EDIT_YEAR);
    year->setFocus(Qt::TabFocusReason);
    year->setCursorPosition(static_cast<int>(year->text().size()));
    const auto boxes = WithMessageBoxes([&] { QTest::keyClick(year, Qt::Key_T); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("内存不足。"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(year->text(), QStringLiteral("2011t"));
    dialog.DestroyWindow();
    GetApp()->m_pMainWnd = nullptr;
}

// --- Ending ---------------------------------------------------------------------------------------

TEST_F(WindowBehaviourTest, EscTheCloseRequestAndTheMenusCloseEndWithCancelReadingNoBox)
{
    const std::pair<const char*, std::function<void(CVelkorDlg&)>> enders[] = {
        {"Esc", [](CVelkorDlg& d) { QTest::keyClick(d.Window()->focusWidget(), Qt::Key_Escape); }},
        {"a close request", [](CVelkorDlg& d) { d.Window()->close(); }},
        {"the system menu's Close",
            [](CVelkorDlg& d) {
                WithSystemMenu(
                    d, [&] { QTest::keyClick(d.Window()->focusWidget(), Qt::Key_Space, Qt::AltModifier); },
                    kCloseItem);
            }},
        {"SC_CLOSE", [](CVelkorDlg& d) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE); }},
    };
    for (const auto& [name, end] : enders) {
        SCOPED_TRACE(name);
        CVelkorDlg other;
        GetApp()->m_pMainWnd = &other;
        ASSERT_TRUE(other.Create());
        other.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other.Window(), kEventCapMs));
        // Text that is no integer: reading it would bring a message box.
        EditOf(other, IDC_EDIT_MONTH)->setText(QStringLiteral("abc"));
        other.GotoDlgCtrl(IDC_EDIT_MONTH);

        const auto boxes = WithMessageBoxes([&] { end(other); });

        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(other.GetEndCode(), IDCANCEL);
        EXPECT_FALSE(other.Window()->isVisible());
        EXPECT_EQ(other.m_nMonth, 1) << "a box was read";
        other.DestroyWindow();
    }
}

// The real run, as start-up makes it: each way out returns IDCANCEL from DoModal.
TEST(MainDialogModalRun, EndsWithCancel)
{
    const std::pair<const char*, std::function<void(CVelkorDlg&)>> enders[] = {
        {"Esc", [](CVelkorDlg& d) { QTest::keyClick(d.Window()->focusWidget(), Qt::Key_Escape); }},
        {"a close request", [](CVelkorDlg& d) { d.Window()->close(); }},
    };
    for (const auto& [name, end] : enders) {
        SCOPED_TRACE(name);
        CVelkorDlg dialog;
        EXPECT_EQ(RunAsMainWindowUntil(dialog, [&, end = end] { end(dialog); }), IDCANCEL);
        EXPECT_FALSE(dialog.HasWindow());
    }
}

// --- The system menu and the about command ---------------------------------------------------------

TEST_F(WindowBehaviourTest, SystemMenuEndsWithASeparatorAndTheAboutEntryAfterClose)
{
    // What the dialog's menu holds ...
    const std::vector<CSystemMenu::Item>& items = dialog.GetSystemMenu()->Items();
    ASSERT_GE(items.size(), 3u);
    const CSystemMenu::Item& close = items[items.size() - 3];
    EXPECT_EQ(close.id, SC_CLOSE);
    EXPECT_TRUE(items[items.size() - 2].flags & MF_SEPARATOR);
    EXPECT_EQ(items.back().id, static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_EQ(items.back().text, u"关于 Velkor(&A)...");

    // ... and what Alt+Space shows.
    const std::vector<MenuRow> rows
        = WithSystemMenu(dialog, [&] { QTest::keyClick(Focus(), Qt::Key_Space, Qt::AltModifier); });
    const std::vector<MenuRow> expected = {
        {QStringLiteral("还原(&R)"), false, false},
        {QStringLiteral("移动(&M)"), false, true},
        {QStringLiteral("最小化(&N)"), false, true},
        {QString(), true, true},
        {kCloseItem, false, true},
        {QString(), true, true},
        {kAboutItem, false, true},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(EditOf(dialog, IDC_EDIT_YEAR)->text(), QStringLiteral("2011")) << "Alt+Space typed a space";
}

TEST_F(WindowBehaviourTest, RightClickOnTheBackgroundOpensTheSystemMenuAndOnAnEditBoxItsOwnMenu)
{
    // The time text lies above the group boxes in the z-order, so the click lands on the label.
    QLabel* timeText = LabelOf(dialog, IDC_STATIC_TIME);
    ASSERT_EQ(dialog.Window()->childAt(timeText->mapTo(dialog.Window(), QPoint(1, 1))), timeText);
    QGroupBox* group = dialog.Window()->findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);

    EXPECT_EQ(WithSystemMenu(dialog, [&] { RightClick(dialog.Window(), QPoint(2, 2)); }).size(), 7u)
        << "bare background";
    EXPECT_EQ(WithSystemMenu(dialog, [&] { RightClick(timeText, QPoint(1, 1)); }).size(), 7u)
        << "a result text before it shows a value";
    QLabel* caption = nullptr;
    for (QLabel* label : dialog.Window()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("对应时间"))
            caption = label;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(WithSystemMenu(dialog, [&] { RightClick(caption, QPoint(1, 1)); }).size(), 7u) << "a label";
    EXPECT_EQ(
        WithSystemMenu(dialog, [&] { RightClick(group, QPoint(group->width() / 2, group->height() - 3)); })
            .size(),
        7u)
        << "a group box";

    QLineEdit* year = EditOf(dialog, IDC_EDIT_YEAR);
    const auto rows = WithSystemMenu(dialog, [&] { RightClick(year, QPoint(3, 3)); });
    EXPECT_TRUE(rows.empty()) << "the system menu opened over an edit box";
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(qobject_cast<QMenu*>(popup), nullptr) << "the edit box's own menu";
    if (popup)
        popup->close();
}

// Where the window manager keeps Alt+Space, the desktop's context-menu keys reach the own menu.
TEST_F(WindowBehaviourTest, ContextMenuKeysOpenTheOwnMenuOnTheButtonAndEachControlsOwnMenuElsewhere)
{
    QTest::keyClick(Control(IDC_BUTTON_CONVERT), Qt::Key_Space); // the result texts hold values
    DialogWindow* window = dialog.Window();
    const std::pair<const char*, std::function<void(QWidget*)>> keys[] = {
        // As the X and Wayland platforms deliver the Menu key: a keyboard context-menu event to the
        // window, which Qt routes to the focused control.
        {"the Menu key",
            [window](QWidget*) {
                QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
                QApplication::sendEvent(window->windowHandle(), &menuKey);
            }},
        {"Shift+F10", [](QWidget* focus) { QTest::keyClick(focus, Qt::Key_F10, Qt::ShiftModifier); }},
    };
    QWidget* button = Control(IDC_BUTTON_CONVERT);
    for (const auto& [name, press] : keys) {
        SCOPED_TRACE(name);

        // The button has no menu of its own: the own menu opens over it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, kEventCapMs));
        button->setFocus(Qt::TabFocusReason);
        QPoint openedAt;
        const auto own = WithSystemMenu(
            dialog, [&, press = press] { press(button); }, {}, ChooseBy::Keyboard, &openedAt);
        EXPECT_EQ(own.size(), 7u) << "no own menu on the button";
        EXPECT_TRUE(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(openedAt))
            << "the menu opened at " << openedAt.x() << "," << openedAt.y() << ", away from the button";
        EXPECT_EQ(Focus(), button);

        // An edit box and a result text open their own menus, never the dialog's.
        const std::pair<int, const char*> withMenus[] = {{IDC_EDIT_YEAR, "粘贴"}, {IDC_STATIC_TIME, "全选"}};
        for (const auto& [id, item] : withMenus) {
            SCOPED_TRACE(testing::Message() << "control " << id);
            // Qt routes the Menu key to the focus of the active window; a closed pop-up may leave
            // no window active on the offscreen platform.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window, kEventCapMs));
            Control(id)->setFocus(Qt::MouseFocusReason);
            std::vector<MenuRow> theirs;
            const auto rows = WithSystemMenu(dialog, [&, press = press] {
                press(Control(id));
                theirs = TakeOwnPopup();
            });
            EXPECT_TRUE(rows.empty()) << "the own menu opened";
            const bool found = std::any_of(theirs.begin(), theirs.end(),
                [&](const MenuRow& row) { return row.text.startsWith(QString::fromUtf8(item)); });
            EXPECT_TRUE(found) << "no menu with " << item;
        }
    }
    EXPECT_EQ(EditOf(dialog, IDC_EDIT_YEAR)->text(), QStringLiteral("2011"));
    EXPECT_EQ(dialog.GetEndCode(), 0);
}

// What screen readers and desktop automation do over AT-SPI: each entry's accessible Press action
// acts as its click and closes the menu.
TEST_F(WindowBehaviourTest, EveryOwnMenuEntryAnswersTheAccessiblePressAction)
{
    const auto openAndPress = [&](CDialog& d, const QString& item) {
        return WithSystemMenu(
            d, [&] { QTest::keyClick(d.Window()->focusWidget(), Qt::Key_Space, Qt::AltModifier); }, item,
            ChooseBy::PressAction);
    };
    // Rows that end with a note ("(left open)", "(no accessible item)") tell what went wrong.
    const auto closedAfterwards = [](const std::vector<MenuRow>& rows) {
        if (rows.empty())
            return testing::AssertionFailure() << "no menu";
        if (rows.back().text.startsWith(u'('))
            return testing::AssertionFailure() << rows.back().text.toStdString();
        return testing::AssertionSuccess();
    };

    // 关于: the about box, owned by the dialog.
    std::vector<MenuRow> rows;
    const int opened = WithAboutBoxes([&] { rows = openAndPress(dialog, kAboutItem); });
    EXPECT_TRUE(closedAfterwards(rows));
    EXPECT_EQ(opened, 1) << "关于";

    // 移动 and 最小化, then 还原 on the minimised window.
    rows = openAndPress(dialog, QStringLiteral("移动(&M)"));
    EXPECT_TRUE(closedAfterwards(rows));
    EXPECT_TRUE(dialog.Window()->IsMovingByKeyboard()) << "移动";
    QTest::keyClick(dialog.Window(), Qt::Key_Escape);
    rows = openAndPress(dialog, QStringLiteral("最小化(&N)"));
    EXPECT_TRUE(closedAfterwards(rows));
    EXPECT_TRUE(dialog.IsIconic()) << "最小化";
    rows = WithSystemMenu(
        dialog, [&] { dialog.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE); }, QStringLiteral("还原(&R)"),
        ChooseBy::PressAction);
    EXPECT_TRUE(closedAfterwards(rows));
    EXPECT_FALSE(dialog.IsIconic()) << "还原";

    // 关闭: the dialog ends as by Esc.
    rows = openAndPress(dialog, kCloseItem);
    EXPECT_TRUE(closedAfterwards(rows));
    EXPECT_EQ(dialog.GetEndCode(), IDCANCEL) << "关闭";
    EXPECT_FALSE(dialog.Window()->isVisible());
}

// The two result texts: selected with the mouse, copied with Ctrl+C or their own Chinese menu,
// never reached with Tab.
TEST_F(WindowBehaviourTest, ResultTextsAreSelectableAndCopyableButNoTabStops)
{
    QTest::keyClick(Control(IDC_BUTTON_CONVERT), Qt::Key_Space);
    QClipboard* clipboard = QApplication::clipboard();
    // The items read as in an edit box's own menu.
    QString copyItem;
    QString selectAllItem;
    std::unique_ptr<QMenu> editMenu(EditOf(dialog, IDC_EDIT_YEAR)->createStandardContextMenu());
    for (const QAction* action : editMenu->actions()) {
        if (action->text().startsWith(QStringLiteral("复制")))
            copyItem = action->text();
        else if (action->text().startsWith(QStringLiteral("全选")))
            selectAllItem = action->text();
    }
    ASSERT_FALSE(copyItem.isEmpty() || selectAllItem.isEmpty()) << "no Chinese edit menu";
    const std::pair<int, const char*> results[] = {
        {IDC_STATIC_TIME, "2011-01-01 00:00:00"}, // the default date-time, in any zone
        {IDC_STATIC_REVERSE_TIME, nullptr},
    };
    for (const auto& [id, expectedText] : results) {
        SCOPED_TRACE(testing::Message() << "result " << id);
        QLabel* label = LabelOf(dialog, id);
        const QString text = label->text();
        ASSERT_FALSE(text.isEmpty());
        if (expectedText) {
            EXPECT_EQ(text, QString::fromUtf8(expectedText));
        }

        // Dragged over with the mouse from before its first character to past its last.
        clipboard->clear();
        const int middle = label->height() / 2;
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(0, middle));
        QTest::mouseMove(label, QPoint(label->width() - 1, middle));
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(label->width() - 1, middle));
        EXPECT_EQ(label->selectedText(), text);
        EXPECT_EQ(Focus(), label) << "a click gives the text the focus, so that Ctrl+C reaches it";
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), text) << "Ctrl+C";

        // Its own menu: 复制 and 全选, in Chinese; 全选 then 复制 copies the whole text.
        const auto chooseFromItsMenu = [&](const QString& item) {
            RightClick(label, QPoint(1, middle));
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr) << "no menu of its own";
            for (QAction* action : popup->actions()) {
                if (action->text().startsWith(item)) {
                    popup->close();
                    action->trigger();
                    return;
                }
            }
            popup->close();
            FAIL() << "no item " << item.toStdString();
        };
        RightClick(label, QPoint(1, middle));
        EXPECT_EQ(TakeOwnPopup(),
            (std::vector<MenuRow> {
                {copyItem, false, true}, {QString(), true, true}, {selectAllItem, false, true}}));
        label->setSelection(0, 0);
        clipboard->clear();
        chooseFromItsMenu(QStringLiteral("全选"));
        EXPECT_EQ(label->selectedText(), text);
        chooseFromItsMenu(QStringLiteral("复制"));
        EXPECT_EQ(clipboard->text(), text) << "复制";

        // Ctrl+A selects it all from the keyboard.
        label->setSelection(0, 0);
        QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(label->selectedText(), text) << "Ctrl+A";
    }

    // Tab goes round the template's nine stops and never stops on a result text.
    QWidget* year = Control(IDC_EDIT_YEAR);
    year->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 18; ++i) {
        QTest::keyClick(Focus(), Qt::Key_Tab);
        EXPECT_EQ(qobject_cast<QLabel*>(Focus()), nullptr) << "Tab number " << i + 1;
    }
    EXPECT_EQ(Focus(), year);
}

TEST_F(WindowBehaviourTest, TheDialogsKeysHoldWhileAResultTextHasTheFocus)
{
    QTest::keyClick(Control(IDC_BUTTON_CONVERT), Qt::Key_Space);
    QLabel* time = LabelOf(dialog, IDC_STATIC_TIME);
    QTest::mouseClick(time, Qt::LeftButton, Qt::NoModifier, QPoint(2, time->height() / 2));
    ASSERT_EQ(Focus(), time);

    // F1 asks for help, as in any box.
    const auto boxes = WithMessageBoxes([&] { QTest::keyClick(time, Qt::Key_F1); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("启动帮助失败。"));

    // Alt+Space opens the own menu; the text is not typed into.
    EXPECT_EQ(
        WithSystemMenu(dialog, [&] { QTest::keyClick(time, Qt::Key_Space, Qt::AltModifier); }).size(), 7u);
    EXPECT_EQ(time->text(), QStringLiteral("2011-01-01 00:00:00"));

    // Esc ends the dialog.
    QTest::keyClick(time, Qt::Key_Escape);
    EXPECT_EQ(dialog.GetEndCode(), IDCANCEL);
    EXPECT_FALSE(dialog.Window()->isVisible());
}

TEST_F(WindowBehaviourTest, TheAboutEntryOpensTheAboutBoxAndClosingItChangesNothing)
{
    ConvertThenTypeAYear();
    const QStringList before = Texts(dialog);
    std::vector<MenuRow> rows;
    bool ownedAndModal = false;

    const int opened = WithAboutBoxes(
        [&] {
            rows = WithSystemMenu(
                dialog, [&] { QTest::keyClick(Focus(), Qt::Key_Space, Qt::AltModifier); }, kAboutItem);
        },
        [&](CAboutDlg& about) {
            ownedAndModal = about.Window()->parentWidget() == dialog.Window() && about.Window()->isModal();
            QTest::keyClick(about.Window()->focusWidget(), Qt::Key_Escape);
        });

    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(ownedAndModal) << "the main dialog must be the owner, disabled while the box is open";
    EXPECT_EQ(Texts(dialog), before);
    EXPECT_TRUE(dialog.Window()->isVisible());
    EXPECT_EQ(dialog.GetEndCode(), 0);
}

TEST_F(WindowBehaviourTest, SystemCommandsFrom0x10To0x1FOpenTheAboutBox)
{
    ConvertThenTypeAYear();
    const std::pair<UINT, int> rows[] = {
        {0x0010, 1}, // IDM_ABOUTBOX itself
        {0x0013, 1}, // the low four bits are the host's own
        {0x001F, 1},
        {0x0020, 0},
        {0x000F, 0},
    };
    for (const auto& [id, expected] : rows) {
        SCOPED_TRACE(testing::Message() << "WM_SYSCOMMAND 0x" << std::hex << id);
        const QStringList before = Texts(dialog);
        const int opened = WithAboutBoxes([&, id = id] { dialog.SendMessage(WM_SYSCOMMAND, id); });
        EXPECT_EQ(opened, expected);
        EXPECT_EQ(Texts(dialog), before);
        EXPECT_TRUE(dialog.Window()->isVisible());
        EXPECT_EQ(dialog.GetEndCode(), 0);
    }
}

TEST_F(WindowBehaviourTest, MinimiseAndRestoreAreTheHostsOwn)
{
    const QStringList before = Texts(dialog);
    dialog.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(dialog.IsIconic());

    // Minimised, the menu offers Restore and no longer Move or Minimise.
    const std::vector<MenuRow> rows
        = WithSystemMenu(dialog, [&] { dialog.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE); });
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_TRUE(rows[0].enabled) << "Restore";
    EXPECT_FALSE(rows[1].enabled) << "Move";
    EXPECT_FALSE(rows[2].enabled) << "Minimise";

    dialog.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_FALSE(dialog.IsIconic());
    EXPECT_TRUE(dialog.Window()->isVisible());
    EXPECT_EQ(Texts(dialog), before);
    EXPECT_EQ(dialog.GetEndCode(), 0);
}

TEST_F(WindowBehaviourTest, MoveFollowsTheArrowsUntilEnterAndEscPutsTheWindowBack)
{
    DialogWindow* window = dialog.Window();
    const QPoint start = window->pos();

    dialog.SendMessage(WM_SYSCOMMAND, SC_MOVE);
    ASSERT_TRUE(window->IsMovingByKeyboard());
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_5); // belongs to the move, not to a box
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(window->IsMovingByKeyboard());
    const QPoint moved = window->pos();
    EXPECT_GT(moved.x(), start.x());
    EXPECT_GT(moved.y(), start.y());
    EXPECT_EQ(moved.x() - start.x(), 2 * (moved.y() - start.y())) << "two steps right, one down";
    EXPECT_EQ(EditOf(dialog, IDC_EDIT_YEAR)->text(), QStringLiteral("2011"));

    // Chosen from the menu, and given up with Esc.
    WithSystemMenu(
        dialog, [&] { QTest::keyClick(Focus(), Qt::Key_Space, Qt::AltModifier); },
        QStringLiteral("移动(&M)"));
    ASSERT_TRUE(window->IsMovingByKeyboard());
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->IsMovingByKeyboard());
    EXPECT_EQ(window->pos(), moved);
    EXPECT_TRUE(window->isVisible()) << "Esc ended the move, not the dialog";
    EXPECT_EQ(dialog.GetEndCode(), 0);

    // The keys are the dialog's again.
    QTest::keyClick(Control(IDC_BUTTON_CONVERT), Qt::Key_Space);
    EXPECT_FALSE(LabelOf(dialog, IDC_STATIC_TIME)->text().isEmpty());
}

// --- Icons and the minimised window ------------------------------------------------------------------

TEST_F(WindowBehaviourTest, TheApplicationIconIsBothWindowIconsAndTheDragImage)
{
    ASSERT_NE(dialog.m_hIcon, nullptr);
    EXPECT_EQ(dialog.m_hIcon, LoadIcon(IDR_MAINFRAME));
    EXPECT_EQ(dialog.GetIcon(true), dialog.m_hIcon);
    EXPECT_EQ(dialog.GetIcon(false), dialog.m_hIcon);
    EXPECT_EQ(dialog.Window()->windowIcon().cacheKey(), ToQIcon(dialog.m_hIcon).cacheKey());
    EXPECT_EQ(dialog.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(dialog.m_hIcon));
}

TEST(MinimisedIconPlacement, CentresTruncatingTowardZero)
{
    struct Row {
        const char* name;
        int clientWidth, clientHeight, iconWidth, iconHeight;
        IconPlacement expected;
    };
    const Row rows[] = {
        {"room of 4 pixels leaves 2 on the left", 36, 36, 32, 32, {2, 2}},
        {"room of -2: -1 / 2 is 0, not -1", 30, 30, 32, 32, {0, 0}},
        {"an odd room of 3 puts the extra pixel on the left: 4 / 2", 36, 35, 32, 32, {2, 2}},
        {"exactly the icon", 32, 32, 32, 32, {0, 0}},
        {"no client at all: -31 / 2 is -15", 0, 0, 32, 32, {-15, -15}},
        {"the main dialog's own client", 570, 297, 32, 32, {269, 133}},
        {"width and height apart", 100, 20, 48, 16, {26, 2}},
    };
    for (const Row& row : rows) {
        const IconPlacement at
            = PlaceMinimisedIcon(row.clientWidth, row.clientHeight, row.iconWidth, row.iconHeight);
        EXPECT_EQ(at.x, row.expected.x) << row.name;
        EXPECT_EQ(at.y, row.expected.y) << row.name;
    }
}

// What the paint handler alone puts on an image prefilled with a colour no dialog uses.
QImage PaintHandlerOutput(QWidget* window)
{
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    window->render(&image, QPoint(), QRegion(), QWidget::RenderFlags()); // no background, no children
    return image;
}

TEST_F(WindowBehaviourTest, MinimisedWindowPaintsItsIconCentredOnAnErasedBackground)
{
    QDialog* window = dialog.Window();
    const QColor background = window->palette().window().color();
    const IconPlacement at
        = PlaceMinimisedIcon(window->width(), window->height(), kStandardIconSize, kStandardIconSize);
    QImage icon(kStandardIconSize, kStandardIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(background);
    {
        QPainter painter(&icon);
        ToQIcon(dialog.m_hIcon).paint(&painter, 0, 0, kStandardIconSize, kStandardIconSize);
    }

    const QImage normal = PaintHandlerOutput(window);
    EXPECT_NE(normal.copy(at.x, at.y, kStandardIconSize, kStandardIconSize), icon)
        << "an icon while not minimised";

    dialog.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    ASSERT_TRUE(dialog.IsIconic());
    const QImage minimised = PaintHandlerOutput(window);
    EXPECT_EQ(minimised.copy(at.x, at.y, kStandardIconSize, kStandardIconSize), icon);
    EXPECT_EQ(minimised.pixelColor(0, 0), background) << "the icon's background was not erased";
    EXPECT_EQ(minimised.pixelColor(window->width() - 1, window->height() - 1), background);
}

} // namespace
