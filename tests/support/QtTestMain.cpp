// The entry of every dialog suite: offscreen Qt, the Chinese translations a user gets, and an
// application object whose title comes from the test program's file name.

#include "tests/support/QtTestSupport.h"

#include "platform/WinApp.h"
#include "platform/qt/Application.h"
#include "platform/qt/Wayland.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Starts the toolkit and runs the test program, and supplies helpers for code that blocks in a
// modal event loop. Each such helper sets up a timer before the blocking call, and the timer's
// callback then acts from inside that loop: one answers message boxes, the other ends a dialog
// that overstays.
class TestApp final : public CWinApp {
public:
    bool OnAppStart() override { return false; }
};
} // namespace

std::vector<ShownMessageBox> WithMessageBoxes(
    const std::function<void()>& action, QMessageBox::StandardButton answer)
{
    std::vector<ShownMessageBox> shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The mark keeps a later tick from recording and answering the same box twice.
        if (box == nullptr || !box->isVisible() || box->property("zovAnswered").toBool())
            return;
        box->setProperty("zovAnswered", true);
        // Everything is copied before the click below, which closes the box.
        ShownMessageBox record;
        record.title = box->windowTitle();
        record.text = box->text();
        record.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            record.buttons << button->text();
        record.parent = box->parentWidget();
        record.modality = box->windowModality();
        record.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        record.focusWhenShown = QApplication::focusWidget();
        record.size = box->size();
        shown.push_back(record);
        // A box without the requested button gives null here and falls through to its escape
        // button, then its default, then its first.
        QAbstractButton* press = answer != QMessageBox::NoButton ? box->button(answer) : nullptr;
        if (press == nullptr)
            press = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (press == nullptr && !box->buttons().isEmpty())
            press = box->buttons().first();
        if (press)
            press->click();
    });
    poll.start();
    action();
    poll.stop();
    return shown;
}

void ProcessEvents()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

int main(int argc, char** argv)
{
    // Must precede the QApplication, which picks its platform plugin on construction; a value
    // already set wins.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TestApp app;
    app.InitFromModule();
    QApplication application(argc, argv);
    // Otherwise closing one test's last window would ask the whole application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    LoadToolkitTranslations();
    const int result = RUN_ALL_TESTS();
    WaitForCompositorBeforeExit(); // as the program ends
    return result;
}

INT_PTR RunAsMainWindowUntil(CDialog& dialog, const std::function<void()>& end)
{
    GetApp()->m_pMainWnd = &dialog;
    // Fires only once DoModal below runs its event loop.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.Window() && QTest::qWaitForWindowExposed(dialog.Window(), kEventCapMs));
        end();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { dialog.EndDialog(-99); });
    watchdog.start(kEventCapMs);
    const INT_PTR code = dialog.DoModal();
    GetApp()->m_pMainWnd = nullptr;
    return code;
}
