// Every message box of the program leaves the window manager room for its whole caption: the
// caption in the title bar's font and the bar's buttons, and never less than the box needs for
// what it shows.

#include "about/AboutDlg.h"
#include "dialog/VelkorDlg.h"
#include "platform/HyperLink.h"
#include "platform/qt/MessageBox.h"
#include "platform/WinApp.h"
#include "res/resource.h"
#include "tests/support/AboutBoxes.h"
#include "tests/support/QtTestSupport.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Title bars commonly draw the desktop's title font in bold, the wider of its faces.
QFont TitleBarFont()
{
    // The face is the desktop's setting, so the width a caption needs is measured at run time and
    // can differ from one machine to the next.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return font;
}

// The width the toolkit gives a box with the same contents on its own.
int ToolkitWidth(const ShownMessageBox& shown)
{
    // Built from the recorded title, text and icon, so it differs from the program's box only in
    // having no width added for the caption.
    QMessageBox plain;
    plain.setWindowTitle(shown.title);
    plain.setText(shown.text);
    // Matching the text format matters: as rich text the same string could be laid out to another
    // width.
    plain.setTextFormat(Qt::PlainText);
    plain.setIcon(shown.icon);
    plain.setStandardButtons(QMessageBox::Ok);
    // The message box works out its size when it is shown, so the width is read only after this.
    plain.show();
    const int width = plain.width();
    plain.hide();
    return width;
}

// Holds the width between two limits: at least the caption's need and the contents' need, at most
// the screen unless the contents alone are wider.
void ExpectRoomForTheCaption(const ShownMessageBox& shown)
{
    SCOPED_TRACE(shown.title.toStdString());
    const QFontMetrics title(TitleBarFont());
    // The window's icon, minimise, maximise and close: square buttons as tall as the bar, which is
    // taller than its letters.
    const int needed = title.horizontalAdvance(shown.title) + 4 * (title.height() * 3 / 2);
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    // A caption wider than the screen cannot be shown whole, so there the width of the screen is
    // enough.
    EXPECT_GE(shown.size.width(), std::min(needed, screen)) << "the window manager cuts the caption";
    EXPECT_LE(shown.size.width(), std::max(screen, ToolkitWidth(shown))) << "wider than the screen";
    EXPECT_GE(shown.size.width(), ToolkitWidth(shown)) << "narrower than its contents need";
}

TEST(MessageBoxWidth, CaptionsOfEveryLengthFitAndLongTextsKeepTheirWidth)
{
    struct Row {
        const char* what;
        QString caption;
        QString text;
        UINT type;
    };
    // The rows set caption and text against each other: either may be the longer one, and the 400
    // characters of the last caption are meant to go beyond the screen.
    const Row rows[] = {
        {"the program's title", QStringLiteral("zov-oziror"), QStringLiteral("请输入一个整数。"),
            MB_OK | MB_ICONEXCLAMATION},
        {"a short caption", QStringLiteral("错误"), QStringLiteral("输入的日期时间错误"),
            MB_OK | MB_ICONERROR},
        {"a long title", QStringLiteral("zov-oziror-built-by-hand-with-a-long-executable-name"),
            QStringLiteral("内存不足。"), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL},
        {"a long text, a short caption", QStringLiteral("错误"), QString(300, QChar(u'长')),
            MB_OK | MB_ICONERROR},
        {"a caption wider than the screen", QString(400, QChar(u'宽')), QStringLiteral("请输入一个整数。"),
            MB_OK | MB_ICONEXCLAMATION},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto boxes = WithMessageBoxes(
            [&] { ShowMessageBox(nullptr, ToU16(row.text), ToU16(row.caption), row.type); });
        // Fatal, because boxes[0] is read next and does not exist if no box came.
        ASSERT_EQ(boxes.size(), 1u);
        ExpectRoomForTheCaption(boxes[0]);
    }
}

TEST(MessageBoxWidth, EveryBoxTheProgramShows)
{
    CVelkorDlg main;
    // The application points at a local object from here on, so the pointer is set back to null
    // before the test ends.
    GetApp()->m_pMainWnd = &main;
    ASSERT_TRUE(main.Create());
    main.Window()->activateWindow();
    // The keys and clicks below are meant for the active window, so the test waits until the
    // window manager has made it so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.Window(), kEventCapMs));
    QLineEdit* year = EditOf(main, IDC_EDIT_YEAR);
    auto* convert = ControlOf<QPushButton>(main, IDC_BUTTON_CONVERT);
    ASSERT_TRUE(year && convert);
    // Nothing is really opened: the function only returns 31, which the link must take for a
    // failure so that its warning comes.
    CXTHyperLink::SetOpener([](std::u16string_view) { return std::intptr_t {31}; });

    // Each way must bring exactly one box. They share one dialog and run in this order, so each
    // sets the year or the focus it depends on.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the integer message",
            [&] {
                // No number, so it is stopped when the boxes are read. The years 0 and 1800 below
                // are numbers and get further, to two other messages.
                year->setText(QStringLiteral("abc"));
                QTest::mouseClick(convert, Qt::LeftButton);
            }},
        {"the dialog's own error box",
            [&] {
                year->setText(QStringLiteral("0"));
                QTest::mouseClick(convert, Qt::LeftButton);
            }},
        {"the framework's report of a failed conversion",
            [&] {
                year->setText(QStringLiteral("1800"));
                QTest::mouseClick(convert, Qt::LeftButton);
            }},
        {"help that cannot start",
            [&] {
                year->setFocus();
                QTest::keyClick(year, Qt::Key_F1);
            }},
        {"the link's warning",
            [&] {
                // The about box is modal, so the click on its link is passed in as a second
                // function that runs while the box is open.
                WithAboutBoxes([&] { main.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX); },
                    [](CAboutDlg& about) {
                        QLabel* link = LabelOf(about, IDC_LINK);
                        // Two pixels from the left edge and half way down hits the start of the
                        // text, even if the label is wider than its words.
                        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
                    });
            }},
    };
    for (const auto& [what, act] : ways) {
        SCOPED_TRACE(what);
        const auto boxes = WithMessageBoxes(act);
        ASSERT_EQ(boxes.size(), 1u);
        ExpectRoomForTheCaption(boxes[0]);
    }
    // The opener is set for the class and would outlive this test, so it is taken out again.
    CXTHyperLink::SetOpener(nullptr);
    main.DestroyWindow();
    GetApp()->m_pMainWnd = nullptr;
}

} // namespace
