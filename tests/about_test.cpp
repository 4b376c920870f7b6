// The about box: its template, its keyboard, its place over the main dialog, and the web link
// (colours, cursor, tooltip, the click that opens the address, and the report when that fails).

#include "about/AboutDlg.h"
#include "dialog/VelkorDlg.h"
#include "platform/qt/DesktopOpener.h"
#include "platform/DialogUnits.h"
#include "platform/Icon.h"
#include "platform/WinApp.h"
#include "res/resource.h"
#include "tests/support/AboutBoxes.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/StandInOpener.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <set>

#include <cerrno>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The two text colours the tests expect of the link: red while the pointer is on its text, blue
// otherwise, and blue again after a visit once the pointer has left.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Selects the branch of checks in the template test. Button is also the one kind expected to take
// the keyboard focus.
enum class Kind { Icon, Static, Button };

// One row of the expected layout. The position and size are in dialog units and get converted with
// the window's own font before the comparison, so the table holds for whatever font the machine
// supplies. An id of -1 marks a control that is not looked up by id.
struct ExpectedControl {
    int id;
    Kind kind;
    const char16_t* text; // null: ours to choose, checked only to fit its control
    int x, y, cx, cy;
};

// The box as its users see it, written out independently of the template data.
const ExpectedControl kExpected[] = {
    {-1, Kind::Icon, u"", 14, 20, 21, 21},
    {-1, Kind::Static, u"zov-oziror V0.2", 44, 13, 97, 8},
    {-1, Kind::Static, nullptr, 44, 39, 93, 8},
    {IDOK, Kind::Button, u"确定", 149, 7, 50, 45},
    {IDC_LINK, Kind::Static, u"example.org", 44, 27, 49, 8},
};

// Derives the dialog base units from the window's font: the average letter width over the 52 upper
// and lower case letters, and the font height.
DialogBaseUnits BaseUnitsOf(const QWidget* window)
{
    const QFontMetrics metrics(window->font());
    const int alphabet
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives the width of two average letters, and adding 1 before halving rounds
    // the result up at a half. An alphabet 390 pixels wide gives 390 / 26 = 15, then 16 / 2 = 8
    // for an average of 7.5, while 364 gives 14, then 15 / 2 = 7.
    return {(alphabet / 26 + 1) / 2, metrics.height()};
}

// Asks the palette for the role the label really draws its text with, so the answer holds even if
// the label was given another foreground role.
QColor TextColour(const QLabel* label)
{
    return label->palette().color(label->foregroundRole());
}

// Delivers a move with no button held straight to the label. sendEvent returns after the label has
// handled the event, so colour and cursor can be checked on the next line without running the
// event loop. The real pointer does not move.
void MoveMouse(QLabel* label, QPoint at)
{
    QMouseEvent move(
        QEvent::MouseMove, at, label->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
}

// Where the link's text ends inside its control, and points just inside and just outside of it.
struct LinkPoints {
    QPoint onText, rightOfText;
};

// Measures the text with the label's own font and takes the text to start at the control's left
// edge. For a text 70 pixels wide in a control 16 high the points are (68, 8) and (72, 8). The
// second one lies in the control only if there is room right of the text, which the hover test
// asserts first.
LinkPoints PointsOf(const QLabel* link)
{
    const int textWidth = link->fontMetrics().horizontalAdvance(link->text());
    const int middle = link->height() / 2;
    return {QPoint(textWidth - 2, middle), QPoint(textWidth + 2, middle)};
}

// Stands in for the desktop's "open": records each address and answers `result`.
struct FakeOpener {
    // 42 lies above 32, the last failure result, so a click succeeds unless a test sets another
    // value before it.
    std::intptr_t result = 42;
    std::vector<std::u16string> opened;
    // The callback captures this and reads `result` at each call, so a test can change the answer
    // between clicks. The address is copied into a string of its own, as a view would depend on
    // the caller's buffer.
    FakeOpener()
    {
        CXTHyperLink::SetOpener([this](std::u16string_view url) {
            opened.emplace_back(url);
            return result;
        });
    }
    // Takes the callback away before the object it points to is gone. The opener setting is
    // static, so a callback left behind would be called by later tests.
    ~FakeOpener() { CXTHyperLink::SetOpener(nullptr); }
    // A copy would not be the object the installed callback refers to, and its destructor would
    // remove the callback while the first object still counts on it.
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;
};

// A box of its own, shown without a modal run, for what needs no owner.
class AboutBoxTest : public ::testing::Test {
protected:
    // Waits until the window is active, since focus and keyboard checks depend on that. The label
    // can be looked up only once Create has built the window. A failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(about.Create());
        about.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(about.Window(), kEventCapMs));
        link = LabelOf(about, IDC_LINK);
        ASSERT_NE(link, nullptr);
    }
    void TearDown() override { about.DestroyWindow(); }

    CAboutDlg about;
    // Borrowed from the box's window, so it must not be deleted here or used after TearDown has
    // destroyed that window.
    QLabel* link = nullptr;
    // Built along with the fixture, before SetUp creates the box, so no click in these tests
    // reaches the real desktop.
    FakeOpener opener;
};

TEST_F(AboutBoxTest, WindowIsTheFixedSizeCaptionedBox)
{
    QDialog* window = about.Window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("关于"));
    const PixelRect client = MapDialogRect(0, 0, 206, 59, BaseUnitsOf(window));
    // QWidget::size() leaves out the window frame, so it is compared with the mapped client area
    // and not with the outer size.
    EXPECT_EQ(window->size(), QSize(client.width, client.height));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the box must not be resizable";
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(AboutBoxTest, ControlsFollowTheTemplateInKindTextAndDialogUnits)
{
    const DialogBaseUnits base = BaseUnitsOf(about.Window());
    // A width unit of 0 would make the rectangles computed below meaningless, so the test stops
    // here if the font yields no letter width.
    ASSERT_GT(base.cx, 0);
    // Template order is the z-order; Qt lists a widget's children from the bottom of the stack.
    QList<QWidget*> controls = about.Window()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    std::reverse(controls.begin(), controls.end());
    // Has to be an assertion that stops the test: the loop below indexes `controls` by the table's
    // length and would run past the end of a shorter list.
    ASSERT_EQ(controls.size(), static_cast<qsizetype>(std::size(kExpected)));

    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        const ExpectedControl& e = kExpected[i];
        QWidget* w = controls[static_cast<qsizetype>(i)];
        SCOPED_TRACE(testing::Message() << "control #" << i + 1 << " id " << e.id);
        if (e.id != -1) {
            EXPECT_EQ(about.Window()->Control(e.id), w);
        }
        const PixelRect r = MapDialogRect(e.x, e.y, e.cx, e.cy, base);
        EXPECT_TRUE(w->isVisibleTo(about.Window()));
        // Compares two truths, so it fails both when the button is no tab stop and when an icon or
        // a text has become one.
        EXPECT_EQ(w->focusPolicy() == Qt::StrongFocus, e.kind == Kind::Button)
            << "only the button is a tab stop";
        switch (e.kind) {
        case Kind::Icon: {
            auto* icon = qobject_cast<QLabel*>(w);
            ASSERT_NE(icon, nullptr);
            // The template gives the position, but the size comes from the icon: the 21 by 21
            // units of the table are deliberately not used here.
            EXPECT_EQ(w->geometry(), QRect(r.x, r.y, kStandardIconSize, kStandardIconSize))
                << "sized to the icon";
            const QImage expected = ToQIcon(LoadIcon(IDR_MAINFRAME)).pixmap(kStandardIconSize).toImage();
            EXPECT_EQ(icon->pixmap().toImage(), expected);
            break;
        }
        case Kind::Static: {
            auto* label = qobject_cast<QLabel*>(w);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(w->geometry(), QRect(r.x, r.y, r.width, r.height));
            // A null text in the table leaves the wording open. Such a label must still show
            // something, and it goes through the same fit checks below.
            if (e.text) {
                EXPECT_EQ(label->text(), ToQString(e.text));
            } else {
                EXPECT_FALSE(label->text().isEmpty());
            }
            // One line, whole: a longer text would wrap out of sight or be cut.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
            EXPECT_LE(label->fontMetrics().height(), label->height());
            break;
        }
        case Kind::Button: {
            auto* button = qobject_cast<QPushButton*>(w);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(w->geometry(), QRect(r.x, r.y, r.width, r.height));
            EXPECT_EQ(button->text(), ToQString(e.text));
            // The default button is the one Enter presses when no other button has the focus, so
            // this belongs to the keyboard behaviour as much as to the look.
            EXPECT_TRUE(button->isDefault());
            break;
        }
        }
    }
}

TEST_F(AboutBoxTest, LinkKeepsTheDomainNameAndTargetsTheWebAddressUnderIt)
{
    EXPECT_EQ(link->text(), QStringLiteral("example.org"));
    const QString url = ToQString(CAboutDlg::kMakerUrl);
    EXPECT_EQ(ToQString(about.GetLink().GetURL()), url);
    // Ties the two strings together: if either the shown name or the address is changed alone, the
    // link would lead somewhere other than it says, and this fails.
    EXPECT_EQ(QUrl(url).host(), link->text()) << "the address lies under the domain the link shows";
    EXPECT_EQ(QUrl(url).scheme(), QStringLiteral("https"));
    EXPECT_EQ(link->toolTip(), url);
    EXPECT_FALSE(link->font().underline());
    EXPECT_EQ(TextColour(link), kBlue);
    EXPECT_EQ(link->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(about.GetLink().IsVisited());

    // Resting on the link shows the address.
    const QPoint at = PointsOf(link).onText;
    // A help event sent by hand asks for the tooltip at once, without waiting for the hover delay.
    QHelpEvent rest(QEvent::ToolTip, at, link->mapToGlobal(at));
    QApplication::sendEvent(link, &rest);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), url);
    // The tooltip is shared by the whole application, so it is put away before the next test can
    // see it.
    QToolTip::hideText();
}

TEST_F(AboutBoxTest, FocusStaysOnTheButtonAndNeverReachesTheLink)
{
    QWidget* ok = about.Window()->Control(IDOK);
    EXPECT_EQ(about.Window()->focusWidget(), ok);
    EXPECT_EQ(link->focusPolicy(), Qt::NoFocus);
    // With a single tab stop, Tab and Shift+Tab go round and arrive at the same button. If the
    // link became a tab stop, the focus would move to it here.
    QTest::keyClick(ok, Qt::Key_Tab);
    EXPECT_EQ(about.Window()->focusWidget(), ok);
    QTest::keyClick(ok, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(about.Window()->focusWidget(), ok);
    QTest::mouseClick(link, Qt::LeftButton, {}, PointsOf(link).onText);
    EXPECT_EQ(about.Window()->focusWidget(), ok) << "a click on the link took the focus";
}

TEST_F(AboutBoxTest, ColourAndCursorFollowThePointerOverTheTextOnly)
{
    const LinkPoints points = PointsOf(link);
    // Without this, the point right of the text could fall outside the control, and the step that
    // tells text from empty control area would test nothing.
    ASSERT_LT(points.rightOfText.x(), link->width()) << "no room right of the text to test";

    // One pointer movement and the look expected right after it. The steps run in order on the
    // same link, so each starts from the state the previous one left: red turns to blue and back,
    // which shows that the look follows each move and is not set once on entry.
    struct Step {
        const char* where;
        std::function<void()> go;
        QColor colour;
        Qt::CursorShape cursor;
    };
    const Step steps[] = {
        {"entering onto the text",
            [&] {
                const QPoint at(1, 1);
                QEnterEvent enter(at, link->mapTo(link->window(), at), link->mapToGlobal(at));
                QApplication::sendEvent(link, &enter);
            },
            kRed, Qt::PointingHandCursor},
        {"on the text's left edge", [&] { MoveMouse(link, QPoint(0, 0)); }, kRed, Qt::PointingHandCursor},
        {"near the text's right end", [&] { MoveMouse(link, points.onText); }, kRed, Qt::PointingHandCursor},
        {"right of the text, inside the control", [&] { MoveMouse(link, points.rightOfText); }, kBlue,
            Qt::ArrowCursor},
        {"back on the text, bottom row", [&] { MoveMouse(link, QPoint(1, link->height() - 1)); }, kRed,
            Qt::PointingHandCursor},
        {"off the control",
            [&] {
                // A Leave event carries no position, so the link has to fall back to its resting
                // look on the event alone.
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(link, &leave);
            },
            kBlue, Qt::ArrowCursor},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.where);
        step.go();
        EXPECT_EQ(TextColour(link), step.colour);
        EXPECT_EQ(link->cursor().shape(), step.cursor);
    }
}

TEST_F(AboutBoxTest, ClickOnTheTextOpensTheAddressOnceAndRightOfItNothing)
{
    const LinkPoints points = PointsOf(link);

    // The click beside the text comes first, while nothing has been opened yet, so the empty list
    // and the unvisited state can be blamed on this click alone.
    QTest::mouseClick(link, Qt::LeftButton, {}, points.rightOfText);
    EXPECT_TRUE(opener.opened.empty()) << "a click beside the text opened the address";
    EXPECT_FALSE(about.GetLink().IsVisited());

    // Puts the tooltip up by hand so that there is one for the click to take away, which is
    // checked further down.
    QToolTip::showText(link->mapToGlobal(points.onText), link->toolTip(), link);
    const auto boxes = WithMessageBoxes([&] {
        MoveMouse(link, points.onText);
        QTest::mouseClick(link, Qt::LeftButton, {}, points.onText);
    });
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], std::u16string(CAboutDlg::kMakerUrl));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(about.GetLink().IsVisited());
    // Waits instead of checking once, since Qt may hide a tooltip a little after it was asked to.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kEventCapMs)) << "the tooltip stayed";

    // Visited, the text is blue again as soon as the pointer leaves it.
    MoveMouse(link, points.rightOfText);
    EXPECT_EQ(TextColour(link), kBlue);
    EXPECT_TRUE(about.Window()->isVisible());
    // An end code of 0 is neither IDOK nor IDCANCEL: following the link must not end the box.
    EXPECT_EQ(about.GetEndCode(), 0);
}

TEST(AboutBox, OkEnterAndSpaceEndWithOkTheOtherWaysOutWithCancel)
{
    // Builds an action that presses a key on whatever has the focus when it runs. The key and
    // modifiers are captured by value, because the parameters are gone by the time a row's action
    // is called.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [k, modifiers](CAboutDlg& box) { QTest::keyClick(box.Window()->focusWidget(), k, modifiers); };
    };
    // Each row holds a label for failure messages, the way out, and the end code it must give.
    const std::tuple<const char*, std::function<void(CAboutDlg&)>, int> rows[] = {
        {"a click on OK",
            [](CAboutDlg& box) { QTest::mouseClick(box.Window()->Control(IDOK), Qt::LeftButton); }, IDOK},
        {"Enter", key(Qt::Key_Return), IDOK},
        {"keypad Enter", key(Qt::Key_Enter, Qt::KeypadModifier), IDOK},
        {"Space on the button", key(Qt::Key_Space), IDOK},
        {"Esc", key(Qt::Key_Escape), IDCANCEL},
        {"a close request", [](CAboutDlg& box) { box.Window()->close(); }, IDCANCEL},
        {"the system menu's Close", [](CAboutDlg& box) { box.SendMessage(WM_SYSCOMMAND, SC_CLOSE); },
            IDCANCEL},
    };
    for (const auto& [name, end, code] : rows) {
        SCOPED_TRACE(name);
        // A new box for each row, so that the end code read below can come only from this row's
        // action.
        CAboutDlg box;
        ASSERT_TRUE(box.Create());
        end(box);
        EXPECT_EQ(box.GetEndCode(), code);
        EXPECT_FALSE(box.Window()->isVisible());
    }
}

// The real modal run, as the about command makes it.
TEST(AboutBoxModalRun, EnterEndsTheRunWithOk)
{
    CAboutDlg about;
    // Queued before DoModal blocks, and run by the modal event loop once that starts. A failing
    // assertion leaves just this lambda, not the test, so the box would stay open and the watchdog
    // has to end it.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(about.Window() && about.Window()->isVisible());
        QTest::keyClick(about.Window()->focusWidget(), Qt::Key_Return);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Ends a run that the key press failed to end. -99 is not a code the box gives by itself, so
    // the test then fails on the comparison with IDOK instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { about.EndDialog(-99); });
    watchdog.start(kEventCapMs);
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_FALSE(about.HasWindow());
}

// --- Opened by the main dialog's about command ------------------------------------------------------

class MainDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application's main window is set before the dialog is created and cleared after it
        // is destroyed, so the pointer is in place for the dialog's whole life and does not
        // outlive the fixture that owns the dialog.
        GetApp()->m_pMainWnd = &main;
        ASSERT_TRUE(main.Create());
        main.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.Window(), kEventCapMs));
    }
    void TearDown() override
    {
        main.DestroyWindow();
        GetApp()->m_pMainWnd = nullptr;
    }

    // Sends the about command as a system menu message and hands the open box to `inspect`. The
    // box is gone afterwards, so callers copy what they need into locals inside the lambda. The
    // result is the number of boxes that came up, which the tests compare with 1.
    int OpenAbout(const std::function<void(CAboutDlg&)>& inspect)
    {
        return WithAboutBoxes([&] { main.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX); }, inspect);
    }

    CVelkorDlg main;
};

class AboutFromMainDialogTest : public MainDialogFixture {
protected:
    // Destroyed before the main dialog in the base fixture, but after TearDown, so the fake stays
    // installed until the dialog's window is gone.
    FakeOpener opener;
};

TEST_F(AboutFromMainDialogTest, OpensCentredOverTheMainDialogWithTheFocusOnOk)
{
    // Off the middle of the screen, so that centring on the screen would not pass by chance.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main.Window()->move(area.topLeft() + QPoint(10, 20));
    // Guards the set-up itself: if the main dialog were near the middle of the screen, a box
    // centred on the wrong thing could still pass.
    ASSERT_GT((main.Window()->frameGeometry().center() - area.center()).manhattanLength(), 50);

    QRect placed;
    QWidget* owner = nullptr;
    QWidget* focus = nullptr;
    ASSERT_EQ(OpenAbout([&](CAboutDlg& about) {
        placed = about.Window()->frameGeometry();
        owner = about.Window()->parentWidget();
        focus = about.Window()->focusWidget();
        EXPECT_EQ(focus, about.Window()->Control(IDOK));
    }),
        1);
    EXPECT_EQ(owner, main.Window());
    const QPoint offset = placed.center() - main.Window()->frameGeometry().center();
    // A few pixels are allowed because centring halves sizes that may be odd and the frame may not
    // be split evenly.
    EXPECT_LE(std::abs(offset.x()), 3);
    EXPECT_LE(std::abs(offset.y()), 3);
    EXPECT_TRUE(area.contains(placed));
}

TEST_F(AboutFromMainDialogTest, OpensInTheMiddleOfTheWorkAreaWhileTheMainDialogIsMinimised)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main.Window()->move(area.topLeft() + QPoint(10, 20));
    main.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    ASSERT_TRUE(main.IsIconic());

    QRect placed;
    ASSERT_EQ(OpenAbout([&](CAboutDlg& about) { placed = about.Window()->frameGeometry(); }), 1);
    // Measured from the work area and not from the main dialog, which has no useful place on the
    // screen while minimised. It was moved to the corner first, so centring on its old position
    // would fail.
    const QPoint offset = placed.center() - area.center();
    EXPECT_LE(std::abs(offset.x()), 3);
    EXPECT_LE(std::abs(offset.y()), 3);
}

TEST_F(AboutFromMainDialogTest, AFailedOpenIsReportedAsAWarningAndTheBoxStaysOpen)
{
    struct Row {
        std::intptr_t result;
        const char* meaning;
    };
    // The order matters to the checks after the loop: the first row must be the one about a
    // missing browser and the last must be 17, since `texts` is read by position.
    const Row rows[] = {
        {31, "nothing registered for web addresses"},
        {2, "file not found"},
        {0, "out of memory or resources"},
        {32, "the last failure result"},
        {17, "a failure the shell does not document"},
    };
    std::vector<QString> texts;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.meaning);
        opener.result = row.result;
        // The fake serves all rows, so its record is emptied to let the count of 1 below stand for
        // this row alone.
        opener.opened.clear();
        std::vector<ShownMessageBox> boxes;
        QWidget* aboutWindow = nullptr;
        // Both flags start at the value that fails, so a row whose box never opened cannot pass
        // unnoticed.
        bool stayedOpen = false;
        bool visited = true;
        OpenAbout([&](CAboutDlg& about) {
            aboutWindow = about.Window();
            QLabel* link = LabelOf(about, IDC_LINK);
            boxes = WithMessageBoxes(
                [&] { QTest::mouseClick(link, Qt::LeftButton, {}, PointsOf(link).onText); });
            // Lets pending events run before looking, so that a close queued by the failure report
            // would show up in the next line.
            ProcessEvents();
            stayedOpen = about.Window()->isVisible() && about.GetEndCode() == 0;
            visited = about.GetLink().IsVisited();
        });
        EXPECT_EQ(opener.opened.size(), 1u);
        ASSERT_EQ(boxes.size(), 1u);
        const ShownMessageBox& box = boxes[0];
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.title, ToQString(GetApp()->GetTitle()));
        EXPECT_EQ(box.buttons.size(), 1);
        EXPECT_EQ(box.parent, aboutWindow) << "owned by the about box, the main dialog's active pop-up";
        EXPECT_FALSE(box.text.isEmpty());
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(visited);
        texts.push_back(box.text);
    }
    // One text per documented failure; the rest name their number.
    EXPECT_EQ(std::set<QString>(texts.begin(), texts.end()).size(), texts.size());
    EXPECT_TRUE(texts.back().contains(QStringLiteral("17"))) << texts.back().toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral("浏览器")))
        << "nothing opens web addresses: " << texts[0].toStdString();
}

TEST_F(AboutFromMainDialogTest, AnyResultAbove32IsSuccess)
{
    // 33 is the smallest success. Together with the row for 32 in the failure test it pins the
    // boundary from both sides.
    for (const std::intptr_t result : {33, 42}) {
        SCOPED_TRACE(result);
        opener.result = result;
        std::vector<ShownMessageBox> boxes;
        bool visited = false;
        OpenAbout([&](CAboutDlg& about) {
            QLabel* link = LabelOf(about, IDC_LINK);
            boxes = WithMessageBoxes(
                [&] { QTest::mouseClick(link, Qt::LeftButton, {}, PointsOf(link).onText); });
            visited = about.GetLink().IsVisited();
        });
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(visited);
    }
}

TEST_F(AboutFromMainDialogTest, EachOpeningIsAFreshBoxWithTheLinkNotVisited)
{
    // The checks before the click are what the second opening is for: a visited state kept from
    // the first box would fail there. Enter then ends the box from inside the inspection.
    const auto clickLinkAndClose = [](CAboutDlg& about) {
        EXPECT_FALSE(about.GetLink().IsVisited());
        EXPECT_EQ(TextColour(LabelOf(about, IDC_LINK)), kBlue);
        QLabel* link = LabelOf(about, IDC_LINK);
        QTest::mouseClick(link, Qt::LeftButton, {}, PointsOf(link).onText);
        EXPECT_TRUE(about.GetLink().IsVisited());
        QTest::keyClick(about.Window()->focusWidget(), Qt::Key_Return);
    };
    EXPECT_EQ(OpenAbout(clickLinkAndClose), 1);
    EXPECT_EQ(OpenAbout(clickLinkAndClose), 1);
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_TRUE(main.Window()->isVisible());
}

// --- The desktop's own opener: stand-in scripts first on PATH --------------------------------------

// Waits for the test's release, at most 10 seconds, then ends with `status` as xdg-open does: 3
// when no browser is there, 4 when the action failed.
QByteArray AfterRelease(int status)
{
    // The loop makes at most 200 rounds of 0.05 seconds, which is the 10-second limit. If the
    // release never comes, the script still ends by itself with the same status, so a failed test
    // leaves no script waiting for good.
    return "i=0; while [ ! -e '@DIR@/release' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; exit "
        + QByteArray::number(status);
}

// Upper limit for the waits on an opener process. The waits return as soon as their condition
// holds, so a slow machine is tolerated and time is lost only on failure.
constexpr int kBoundMs = 10000;

void ClickLink(CAboutDlg& about)
{
    QLabel* link = LabelOf(about, IDC_LINK);
    QTest::mouseClick(link, Qt::LeftButton, {}, PointsOf(link).onText);
}

class DesktopOpenerTest : public MainDialogFixture {
protected:
    // A grace period no test outlasts: every opener ends before it, and its own result decides
    // however long the machine takes.
    void SetUp() override
    {
        // Set before the main dialog exists, so it is in force for any link clicked in these
        // tests.
        SetOpenerGracePeriod(std::chrono::hours(24));
        MainDialogFixture::SetUp();
    }
    void TearDown() override
    {
        MainDialogFixture::TearDown();
        // The period is a setting of the whole program, so the normal value is put back for the
        // tests that follow.
        SetOpenerGracePeriod(kOpenerGracePeriod);
    }

    // The warning that a failure result of the shell gives, as the link has always shown it.
    QString WarningFor(std::intptr_t result)
    {
        // Lives only for this call. Its destructor clears the fake again, so clicks after
        // WarningFor go to the desktop's opener found on PATH.
        FakeOpener fake;
        fake.result = result;
        std::vector<ShownMessageBox> boxes;
        OpenAbout([&](CAboutDlg& about) { boxes = WithMessageBoxes([&] { ClickLink(about); }); });
        // Anything but exactly one warning gives an empty text, which the caller treats as a
        // failed set-up.
        return boxes.size() == 1 ? boxes[0].text : QString();
    }
};

TEST_F(DesktopOpenerTest, TheOpenersOwnResultDecidesWhatTheLinkShows)
{
    struct Row {
        const char* what;
        QByteArray body; // null: no opener on PATH
        std::intptr_t shellResult; // the shell's result the outcome reads as; above 32: success
    };
    const Row rows[] = {
        {"the opener succeeds", "exit 0", 42},
        {"no browser (xdg-open's 3)", "echo 'no method available' >&2; exit 3", 31},
        {"the action failed (xdg-open's 4)", "exit 4", 29},
        {"the file is missing (xdg-open's 2)", "exit 2", 2},
        {"a bad command line (xdg-open's 1)", "exit 1", 29},
        {"the opener is killed", "kill -KILL $$", 29},
        {"no opener on the desktop", QByteArray(), 31},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The expected text is taken from the link itself, by faking the matching shell result.
        // The test therefore checks how an exit status is translated without repeating any
        // wording: exit 3 must read like result 31, exit 4 like 29.
        const QString expected = row.shellResult > 32 ? QString() : WarningFor(row.shellResult);
        // An empty expected text for a failure row would mean that the reference run showed no
        // single warning, leaving nothing to compare with.
        ASSERT_TRUE(row.shellResult > 32 || !expected.isEmpty());
        const StandInOpener opener(row.body);
        std::vector<ShownMessageBox> boxes;
        QWidget* aboutWindow = nullptr;
        bool visited = false;
        bool stayedOpen = false;
        OpenAbout([&](CAboutDlg& about) {
            aboutWindow = about.Window();
            // The wait happens inside the capture, because the warning comes after the click has
            // returned, when the opener's end has been noticed.
            boxes = WithMessageBoxes([&] {
                ClickLink(about);
                // A null body puts no opener on PATH, so no process is started that could be
                // waited for. An empty but non-null body would be another case.
                if (!row.body.isNull()) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Reaped(); }, kBoundMs))
                        << "the program did not wait for the opener";
                }
                // The opener has been reaped by now, but its result may still be queued. Running
                // the events brings out a warning that is due.
                ProcessEvents();
            });
            visited = about.GetLink().IsVisited();
            stayedOpen = about.Window()->isVisible() && about.GetEndCode() == 0;
        });
        if (!row.body.isNull()) {
            EXPECT_EQ(opener.Url(), ToQString(CAboutDlg::kMakerUrl)) << "the address as the opener got it";
        }
        EXPECT_TRUE(stayedOpen);
        if (row.shellResult > 32) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(visited);
            continue;
        }
        EXPECT_FALSE(visited);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, expected);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes[0].parent, aboutWindow);
    }
}

TEST_F(DesktopOpenerTest, TheBoxStaysResponsiveWhileTheOpenerWorksAndItsFailureComesAfter)
{
    const StandInOpener opener(AfterRelease(3));
    // Reports are collected in two spans, before and after the release, so that a warning can be
    // placed on the right side of the opener's end.
    std::vector<ShownMessageBox> early;
    std::vector<ShownMessageBox> late;
    bool runningWhileHovered = false;
    // Starts as true, the failing value, so the check fails if the inspection stops before reading
    // the real state.
    bool visitedWhileRunning = true;
    bool visitedAfter = true;
    QColor hoverColour;
    OpenAbout([&](CAboutDlg& about) {
        QLabel* link = LabelOf(about, IDC_LINK);
        early = WithMessageBoxes([&] {
            ClickLink(about);
            ASSERT_TRUE(QTest::qWaitFor([&] { return opener.Started(); }, kBoundMs));
            // Events queued for the link reach it through the box's event loop, the opener still running.
            MoveMouse(link, PointsOf(link).rightOfText);
            // Makes sure the link starts out blue. Otherwise the red waited for below could be
            // left over from the click and prove nothing.
            ASSERT_EQ(TextColour(link), kBlue);
            const QPoint at = PointsOf(link).onText;
            // Posted and not sent, since a sent event would reach the link without the event loop
            // and so could not show that the loop is running. Qt owns a posted event and deletes
            // it after delivery.
            QCoreApplication::postEvent(link,
                new QMouseEvent(QEvent::MouseMove, at, link->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier));
            if (!QTest::qWaitFor([&] { return TextColour(link) == kRed; }, kBoundMs))
                ADD_FAILURE() << "the link did not follow the pointer";
            hoverColour = TextColour(link);
            // Read after the colour has changed: an opener still running at this point was running
            // all the while the link reacted.
            runningWhileHovered = opener.Running();
            visitedWhileRunning = about.GetLink().IsVisited();
        });
        // Released between the two captures, so the failure can be reported only from here on and
        // belongs in `late`.
        opener.Release();
        late = WithMessageBoxes([&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Reaped(); }, kBoundMs));
            ProcessEvents();
        });
        visitedAfter = about.GetLink().IsVisited();
    });
    EXPECT_TRUE(early.empty()) << "a report came before the opener ended";
    EXPECT_EQ(hoverColour, kRed);
    EXPECT_TRUE(runningWhileHovered);
    EXPECT_FALSE(visitedWhileRunning);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(late[0].text.contains(QStringLiteral("浏览器"))) << late[0].text.toStdString();
    EXPECT_FALSE(visitedAfter);
}

TEST_F(DesktopOpenerTest, AnOpenerStillRunningWhenTheGracePeriodEndsCountsAsStartedWhateverItsEnd)
{
    // The period ends at once; the opener fails only once the test lets it, always after that.
    SetOpenerGracePeriod(std::chrono::milliseconds(0));
    const StandInOpener opener(AfterRelease(3));
    std::vector<ShownMessageBox> boxes;
    bool visitedWhileRunning = false;
    bool runningWhenVisited = false;
    bool visitedAfter = false;
    OpenAbout([&](CAboutDlg& about) {
        boxes = WithMessageBoxes([&] {
            ClickLink(about);
            // The opener waits for its release and cannot have ended with a result yet, so a link
            // that turns visited here does so because the period ran out.
            visitedWhileRunning = QTest::qWaitFor([&] { return about.GetLink().IsVisited(); }, kBoundMs);
            // The period may end before the opener has so much as said who it is.
            EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Started(); }, kBoundMs));
            runningWhenVisited = opener.Running();
            opener.Release();
            // The program still waits for it, so that it does not stay behind as a zombie.
            EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Reaped(); }, kBoundMs));
            ProcessEvents();
        });
        // Read again after the opener has ended with 3: a late failure must not take the visited
        // state back.
        visitedAfter = about.GetLink().IsVisited();
    });
    EXPECT_TRUE(visitedWhileRunning);
    EXPECT_TRUE(runningWhenVisited) << "the opener was ended as it counted as started";
    EXPECT_TRUE(boxes.empty()) << "a failure after the grace period was reported";
    EXPECT_TRUE(visitedAfter);
}

// What a launcher or a script's background job may hand on to the program: hang-up and Ctrl+C
// ignored, termination blocked. Undone when it ends.
class InheritedSignals {
public:
    // Ignored signals and the signal mask pass through both fork and exec, so a child gets them
    // unless whoever starts it resets them. The earlier settings are saved as each one is
    // replaced.
    InheritedSignals()
    {
        struct sigaction ignore { };
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGINT, &ignore, &m_int);
        sigaction(SIGHUP, &ignore, &m_hangUp);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        // Applies to the calling thread only, unlike the two sigaction calls, which change the
        // whole process.
        pthread_sigmask(SIG_BLOCK, &blocked, &m_mask);
    }
    ~InheritedSignals()
    {
        sigaction(SIGINT, &m_int, nullptr);
        sigaction(SIGHUP, &m_hangUp, nullptr);
        // Puts the saved mask back as a whole instead of unblocking SIGTERM, so a SIGTERM that was
        // blocked before stays blocked.
        pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    // A copy would restore the settings a second time, possibly over changes made in between.
    InheritedSignals(const InheritedSignals&) = delete;
    InheritedSignals& operator=(const InheritedSignals&) = delete;

private:
    struct sigaction m_int { };
    struct sigaction m_hangUp { };
    sigset_t m_mask {};
};

// A line "Name:\tvalue" of /proc/PID/status.
QString StatusField(pid_t pid, const QString& name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // The text returned for an ended process is not hexadecimal on purpose: OrdinarySignals cannot
    // parse it and the test fails with a readable message.
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("(process %1 has ended)").arg(pid);
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The colon is part of the comparison, so a field whose name merely begins with `name`
        // does not match. What follows it is trimmed of the tab.
        if (line.startsWith(name.toLatin1() + ':'))
            return QString::fromLatin1(line.mid(name.size() + 1)).trimmed();
    }
    return QString();
}

// A set of signals as /proc shows it (hexadecimal, signal n at bit n - 1), without those the C
// library keeps for itself (from 32 up to SIGRTMIN): its spawn sets them as it needs.
std::uint64_t OrdinarySignals(const QString& set)
{
    bool ok = false;
    std::uint64_t bits = set.toULongLong(&ok, 16);
    // An unreadable set counts as all signals. Returning 0 would let a missing field or an ended
    // process pass as having nothing ignored or blocked.
    if (!ok)
        return ~std::uint64_t {0};
    // Where SIGRTMIN is 34, this clears signals 32 and 33, bits 31 and 32, so a set of 180000000
    // becomes 0. SIGHUP and SIGINT, which make up the value 3, stay in, as does SIGTERM at 4000.
    for (int signal = 32; signal < SIGRTMIN; ++signal)
        bits &= ~(std::uint64_t {1} << (signal - 1));
    return bits;
}

TEST_F(DesktopOpenerTest, TheOpenerRunsAsAJobOfItsOwnWhateverTheProgramWasStartedWith)
{
    // bash hands on the signal mask it was started with, which Debian's sh clears.
    const StandInOpener opener("exec sleep 60", "/bin/bash");
    QString ignored;
    QString blocked;
    {
        // Limited to this block, so the altered signals are in force when the opener is started
        // and undone before the results are judged.
        const InheritedSignals inherited;
        OpenAbout([&](CAboutDlg& about) {
            ClickLink(about);
            ASSERT_TRUE(QTest::qWaitFor([&] { return opener.Started(); }, kBoundMs));
            // Read from `sleep`, as the stand-in's shell handed them on.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return StatusField(opener.Pid(), QStringLiteral("Name")) == QStringLiteral("sleep"); },
                kBoundMs));
            // Copied while the process is known to be `sleep`. The sets are parsed later, outside
            // the block.
            ignored = StatusField(opener.Pid(), QStringLiteral("SigIgn"));
            blocked = StatusField(opener.Pid(), QStringLiteral("SigBlk"));
        });
    }
    const pid_t pid = opener.Pid();
    // A session, and so a process group, of its own: what signals the program's terminal or its
    // process group as a whole (Ctrl+C, the terminal closed) does not reach it.
    EXPECT_EQ(getsid(pid), pid) << "in session " << getsid(pid) << ", the program's being " << getsid(0);
    EXPECT_EQ(getpgid(pid), pid);
    EXPECT_EQ(OrdinarySignals(ignored), 0u)
        << "signals ignored, as the program had them: " << ignored.toStdString();
    EXPECT_EQ(OrdinarySignals(blocked), 0u)
        << "signals blocked, as the program had them: " << blocked.toStdString();
    // The about box has been closed by now, so this shows that its end does not take the opener
    // along.
    EXPECT_TRUE(opener.Running()) << "the opener ended with the about box";
}

TEST_F(DesktopOpenerTest, AFailureAfterTheBoxClosedShowsNothing)
{
    // Shared second half of both cases: the opener must have outlived the box, and is then allowed
    // to fail. The capture spans the release, the reaping and the events after it, so a warning
    // shown at any of these points is caught.
    const auto releaseAndExpectSilence = [](const StandInOpener& opener) {
        EXPECT_TRUE(opener.Running()) << "closing the box ended the opener";
        const auto boxes = WithMessageBoxes([&] {
            opener.Release();
            EXPECT_TRUE(QTest::qWaitFor([&] { return opener.Reaped(); }, kBoundMs));
            ProcessEvents();
        });
        EXPECT_TRUE(boxes.empty()) << "a warning for a box that is gone";
    };
    {
        SCOPED_TRACE("the modal box ended and destroyed");
        const StandInOpener opener(AfterRelease(4));
        OpenAbout([&](CAboutDlg& about) {
            ClickLink(about);
            // Leaving the inspection before the opener has started would let the box close too
            // early, and the case of a running opener would not be tested.
            ASSERT_TRUE(QTest::qWaitFor([&] { return opener.Started(); }, kBoundMs));
        });
        releaseAndExpectSilence(opener);
    }
    {
        SCOPED_TRACE("the box's window closed, the box still there");
        const StandInOpener opener(AfterRelease(4));
        // Here the dialog object outlives its window, so the opener's result could still find the
        // object and its link. Silence must come from the box having ended, not merely from the
        // object being gone.
        CAboutDlg about;
        ASSERT_TRUE(about.Create());
        ClickLink(about);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.Started(); }, kBoundMs));
        about.EndDialog(IDCANCEL);
        ASSERT_FALSE(about.Window()->isVisible());
        releaseAndExpectSilence(opener);
        EXPECT_FALSE(about.GetLink().IsVisited());
    }
    EXPECT_TRUE(main.Window()->isVisible());
}

} // namespace
