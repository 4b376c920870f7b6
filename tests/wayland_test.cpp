// The program's main paths on Qt's Wayland platform, on a real compositor (tests/e2e/wayland.sh
// starts a headless weston for it). Headless weston has no seat: no window ever becomes active and
// nothing reaches it from outside, so the widgets are driven in-process, and the focus is the one
// each window keeps for when it is activated.

#include "about/AboutDlg.h"
#include "dialog/VelkorDlg.h"
#include "platform/DialogUnits.h"
#include "platform/qt/TitleBar.h"
#include "platform/qt/Wayland.h"
#include "platform/WinApp.h"
#include "res/Templates.h"
#include "res/resource.h"
#include "tests/support/AboutBoxes.h"
#include "tests/support/QtTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontMetrics>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Everything Qt would print on the console while a test runs.
QStringList g_messages;

void Record(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    g_messages << QStringLiteral("%1: %2").arg(QString::fromLatin1(context.category), text);
}

// Weston draws no title bars: the window carries ours, with just `buttons`, and Qt draws none of
// its own (its frame would add margins around the window).
void ExpectTitleBar(QWidget* window, const std::vector<TitleBar::Button>& buttons)
{
    ASSERT_TRUE(NeedsOwnTitleBar()) << "this compositor draws title bars; the suite expects weston";
    const TitleBar* bar = TitleBar::Of(window);
    ASSERT_NE(bar, nullptr) << "no title bar";
    EXPECT_EQ(bar->Buttons(), buttons);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, window->width(), bar->height()));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(window->windowHandle()->frameMargins(), QMargins()) << "Qt drew a title bar of its own";
}

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"))
            << "run on a Wayland compositor with QT_QPA_PLATFORM=wayland (tests/e2e/wayland.sh)";
        const char* tz = std::getenv("TZ");
        ASSERT_TRUE(tz != nullptr && std::strcmp(tz, "CST-8") == 0) << "run with TZ=CST-8";
        g_messages.clear();
        m_previousHandler = qInstallMessageHandler(Record);
        GetApp()->m_pMainWnd = &dialog; // as start-up does: the owner of the boxes
        ASSERT_TRUE(dialog.Create());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.Window(), kEventCapMs))
            << "the compositor never showed the dialog";
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        GetApp()->m_pMainWnd = nullptr;
        ProcessEvents();
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(g_messages.isEmpty()) << "printed on the console:\n"
                                          << g_messages.join(QLatin1Char('\n')).toStdString();
    }

    [[nodiscard]] QLineEdit* Edit(int id) const { return EditOf(dialog, id); }

    void Type(int id, const QString& text) const
    {
        QLineEdit* edit = Edit(id);
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    std::vector<ShownMessageBox> ClickConvert() const
    {
        return WithMessageBoxes(
            [&] { QTest::mouseClick(ControlOf<QPushButton>(dialog, IDC_BUTTON_CONVERT), Qt::LeftButton); });
    }

    CVelkorDlg dialog;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(WaylandTest, MainDialogKeepsItsFixedSizeWithMinimiseAndCloseOnly)
{
    DialogWindow* window = dialog.Window();
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "resizable";
    EXPECT_EQ(window->windowHandle()->transientParent(), nullptr) << "the main dialog has no owner";
    ExpectTitleBar(window, {TitleBar::Button::Minimise, TitleBar::Button::Close});
}

// The main window is the template in pixels of the dialog font (AR PL UMing CN at 12 pixels, the
// 9 points of the template at 96 dots per inch) with our title bar above it, and so is the surface
// the compositor holds. With ZOV_MAIN_WINDOW_SIZE_FILE set, the size is written there, for
// tests/e2e/wayland.sh to compare the real program's window with.
TEST_F(WaylandTest, MainWindowIsTheTemplatesSizeBelowTheTitleBar)
{
    QFont font;
    font.setFamilies({QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const DialogBaseUnits base {AverageCharWidth(metrics.horizontalAdvance(
                                    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))),
        metrics.height()};
    const PixelRect client = MapDialogRect(0, 0, kMainDialogTemplate.cx, kMainDialogTemplate.cy, base);
    DialogWindow* window = dialog.Window();
    const TitleBar* bar = TitleBar::Of(window);
    ASSERT_NE(bar, nullptr);
    // Tall enough for the desktop font's caption, no taller than that with a little room around it.
    const int captionHeight = QFontMetrics(QGuiApplication::font()).height();
    EXPECT_GE(bar->height(), captionHeight);
    EXPECT_LE(bar->height(), std::max(24, captionHeight + 12));
    EXPECT_EQ(window->contentsRect().size(), QSize(client.width, client.height));
    const QSize expected(client.width, client.height + bar->height());
    EXPECT_EQ(window->size(), expected);
    EXPECT_EQ(window->windowHandle()->size(), expected) << "the surface Qt gives the compositor";

    if (const QString path = qEnvironmentVariable("ZOV_MAIN_WINDOW_SIZE_FILE"); !path.isEmpty()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("%1 %2\n").arg(expected.width()).arg(expected.height()).toLatin1());
    }
}

TEST_F(WaylandTest, WorkedExampleConvertsBothWays)
{
    Type(IDC_EDIT_YEAR, QStringLiteral("2011"));
    Type(IDC_EDIT_MONTH, QStringLiteral("1"));
    Type(IDC_EDIT_DAY, QStringLiteral("1"));
    Type(IDC_EDIT_HOUR, QStringLiteral("0"));
    Type(IDC_EDIT_MINUTE, QStringLiteral("0"));
    Type(IDC_EDIT_SECOND, QStringLiteral("0"));
    Type(IDC_EDIT_REVERSE_TIMESTAMP, QStringLiteral("0"));
    EXPECT_TRUE(ClickConvert().empty());
    EXPECT_EQ(Edit(IDC_EDIT_TIMESTAMP)->text(), QStringLiteral("1293811200"));
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_TIME)->text(), QStringLiteral("2011-01-01 00:00:00"));
    EXPECT_EQ(LabelOf(dialog, IDC_STATIC_REVERSE_TIME)->text(), QStringLiteral("1970-01-01 08:00:00"));
}

TEST_F(WaylandTest, IntegerMessageIsModalOverTheDialogAndGivesTheBoxTheFocus)
{
    Type(IDC_EDIT_MONTH, QStringLiteral("abc"));
    Edit(IDC_EDIT_YEAR)->setFocus(Qt::MouseFocusReason);
    // Each box is answered (OK) only once the compositor has shown it.
    struct Shown {
        QString title, text;
        QWidget* parent;
        Qt::WindowModality modality;
        bool exposed;
        QWindow* transientParent;
    };
    std::vector<Shown> shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible() || box->property("zovSeen").toBool())
            return;
        box->setProperty("zovSeen", true);
        const bool exposed = QTest::qWaitForWindowExposed(box, kEventCapMs);
        shown.push_back({box->windowTitle(), box->text(), box->parentWidget(), box->windowModality(), exposed,
            box->windowHandle()->transientParent()});
        ExpectTitleBar(box, {TitleBar::Button::Close});
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTest::mouseClick(ControlOf<QPushButton>(dialog, IDC_BUTTON_CONVERT), Qt::LeftButton);
    poll.stop();
    ProcessEvents();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("请输入一个整数。"));
    EXPECT_EQ(shown[0].title, ToQString(GetApp()->GetTitle()));
    EXPECT_EQ(shown[0].parent, dialog.Window());
    EXPECT_NE(shown[0].modality, Qt::NonModal);
    EXPECT_TRUE(shown[0].exposed) << "the compositor never showed the message box";
    EXPECT_EQ(shown[0].transientParent, dialog.Window()->windowHandle()) << "not transient for the dialog";
    // No window is active on a compositor without a seat: the focus is the dialog's own focus
    // widget, which keys reach as soon as the dialog is activated.
    EXPECT_EQ(dialog.Window()->focusWidget(), Edit(IDC_EDIT_MONTH));
    EXPECT_EQ(Edit(IDC_EDIT_MONTH)->selectedText(), QStringLiteral("abc"));
    EXPECT_TRUE(LabelOf(dialog, IDC_STATIC_TIME)->text().isEmpty()) << "converted after the message";
}

TEST_F(WaylandTest, AboutBoxOpensModalOverTheDialogAndCloses)
{
    bool exposed = false;
    bool modal = false;
    QWindow* transientParent = nullptr;
    const int opened = WithAboutBoxes([&] { dialog.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX); },
        [&](CAboutDlg& about) {
            exposed = QTest::qWaitForWindowExposed(about.Window(), kEventCapMs);
            modal = about.Window()->isModal();
            transientParent = about.Window()->windowHandle()->transientParent();
            ExpectTitleBar(about.Window(), {TitleBar::Button::Close});
            QTest::keyClick(about.Window()->focusWidget(), Qt::Key_Escape);
        });
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(exposed) << "the compositor never showed the about box";
    EXPECT_TRUE(modal);
    EXPECT_EQ(transientParent, dialog.Window()->windowHandle()) << "not transient for the dialog";
    EXPECT_TRUE(dialog.Window()->isVisible());
    EXPECT_EQ(dialog.GetEndCode(), 0);
}

TEST_F(WaylandTest, RightClickOnTheBackgroundOpensTheOwnMenuWithoutMove)
{
    QStringList items;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu* menu = dialog.Window()->OpenSystemMenu();
        if (menu == nullptr || !menu->isVisible() || !items.isEmpty())
            return;
        for (QAction* action : menu->actions())
            items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        menu->close();
    });
    poll.start();
    const QPoint at = dialog.Window()->contentsRect().topLeft() + QPoint(2, 2); // below the title bar
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, dialog.Window()->mapToGlobal(at));
    QApplication::sendEvent(dialog.Window(), &event);
    poll.stop();
    ASSERT_FALSE(items.isEmpty()) << "no menu opened";
    EXPECT_EQ(items.back(), QStringLiteral("关于 Velkor(&A)..."));
    // Only the compositor places windows: the keyboard move is not offered.
    EXPECT_TRUE(items.contains(QStringLiteral("移动(&M) (greyed)")))
        << items.join(QLatin1Char('|')).toStdString();
}

TEST_F(WaylandTest, TitleBarOpensTheOwnMenuMinimisesAndLeavesMovingToTheCompositor)
{
    TitleBar* bar = TitleBar::Of(dialog.Window());
    ASSERT_NE(bar, nullptr);
    const QPoint caption(bar->width() / 2, bar->height() / 2);
    bool menuOpened = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QMenu* menu = dialog.Window()->OpenSystemMenu(); menu && menu->isVisible()) {
            menuOpened = true;
            menu->close();
        }
    });
    poll.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, caption, bar->mapToGlobal(caption));
    QApplication::sendEvent(bar, &event);
    poll.stop();
    EXPECT_TRUE(menuOpened) << "a right click on the title bar opened no menu";

    // A drag on the caption is the compositor's to carry out (without a seat it refuses quietly);
    // the menu's Move starts nothing of ours. Neither moves the window from here nor prints a word.
    const QPoint before = dialog.Window()->pos();
    QTest::mousePress(bar, Qt::LeftButton, {}, caption);
    QTest::mouseMove(bar, caption + QPoint(40, 30));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, caption + QPoint(40, 30));
    dialog.SendMessage(WM_SYSCOMMAND, SC_MOVE);
    EXPECT_FALSE(dialog.Window()->IsMovingByKeyboard());
    QTest::keyClick(dialog.Window()->focusWidget(), Qt::Key_Right);
    ProcessEvents();
    EXPECT_EQ(dialog.Window()->pos(), before);
    EXPECT_TRUE(dialog.Window()->isVisible());

    // The minimise button asks the compositor to minimise the window.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->ButtonRect(TitleBar::Button::Minimise).center());
    EXPECT_TRUE(dialog.IsIconic());
    dialog.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_FALSE(dialog.IsIconic());
}

// The real modal run, as start-up makes it: Esc and our title bar's close button end it.
TEST(WaylandModalRun, EscAndTheCloseButtonEndTheMainDialog)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    const std::pair<const char*, std::function<void(CVelkorDlg&)>> enders[] = {
        {"Esc", [](CVelkorDlg& d) { QTest::keyClick(d.Window()->focusWidget(), Qt::Key_Escape); }},
        {"the close button",
            [](CVelkorDlg& d) {
                TitleBar* bar = TitleBar::Of(d.Window());
                ASSERT_NE(bar, nullptr);
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->ButtonRect(TitleBar::Button::Close).center());
            }},
    };
    for (const auto& [name, end] : enders) {
        SCOPED_TRACE(name);
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Record);
        CVelkorDlg dialog;
        EXPECT_EQ(RunAsMainWindowUntil(dialog, [&, end = end] { end(dialog); }), IDCANCEL);
        EXPECT_FALSE(dialog.HasWindow());
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_messages.isEmpty()) << g_messages.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
