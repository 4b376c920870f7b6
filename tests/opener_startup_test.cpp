// The program as a launcher that hands on SIGCHLD ignored starts it: through the framework's own
// entry point, a failing opener still brings the warning and leaves the link not visited. (The
// warning sound is heard on a real X server, by tests/e2e/link.sh.)

#include "about/AboutDlg.h"
#include "platform/qt/DesktopOpener.h"
#include "platform/qt/DialogWindow.h"
#include "platform/WinApp.h"
#include "res/resource.h"
#include "tests/support/StandInOpener.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <vector>

namespace {

constexpr int kBoundMs = 10000;

class StartUpApp final : public CWinApp {
public:
    std::vector<QString> warnings;
    bool decided = false;
    bool visited = true;

    // Clicks the about box's link once and takes the outcome, answering the boxes it brings.
    bool OnAppStart() override
    {
        const StandInOpener opener("echo 'no method available' >&2; exit 3");
        CAboutDlg about;
        if (!about.Create())
            return false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warnings.push_back(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        answer.start(5);
        auto* link = qobject_cast<QLabel*>(about.Window()->Control(IDC_LINK));
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, link->height() / 2));
        // Either way the outcome shows: a warning, or the link visited.
        decided = QTest::qWaitFor([&] { return !warnings.empty() || about.GetLink().IsVisited(); }, kBoundMs);
        visited = about.GetLink().IsVisited();
        about.DestroyWindow();
        return false;
    }
};

TEST(StartedWithSigchldIgnored, AFailingOpenerIsStillReportedAndTheLinkNotVisited)
{
    // As such a launcher hands it on, before the entry point runs.
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved { };
    sigaction(SIGCHLD, &ignore, &saved);
    // However long the machine takes, the opener's own result decides.
    SetOpenerGracePeriod(std::chrono::hours(24));
    StartUpApp app;
    char name[] = "opener_startup_test";
    const int status = app.Run(name);
    sigaction(SIGCHLD, &saved, nullptr);

    EXPECT_EQ(status, 0);
    ASSERT_TRUE(app.decided) << "no outcome within " << kBoundMs << " ms";
    EXPECT_FALSE(app.visited) << "the failure was taken for a started opener";
    ASSERT_EQ(app.warnings.size(), 1u);
    EXPECT_TRUE(app.warnings[0].contains(QStringLiteral("浏览器"))) << app.warnings[0].toStdString();
}

} // namespace
