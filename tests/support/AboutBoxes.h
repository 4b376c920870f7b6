#pragma once
// Watching the about box's modal run from a test.

#include "about/AboutDlg.h"
#include "platform/qt/DialogWindow.h"

#include <QApplication>
#include <QTimer>

#include <functional>

// Runs `action`; every about box it opens is handed to `inspect` while its modal run goes on, and
// is closed afterwards if `inspect` left it open. Returns how many opened.
inline int WithAboutBoxes(
    const std::function<void()>& action, const std::function<void(CAboutDlg&)>& inspect = {})
{
    int opened = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        DialogWindow* window = DialogWindow::Of(QApplication::activeModalWidget());
        if (window == nullptr || !window->isVisible() || window->property("zovSeen").toBool())
            return;
        auto* about = dynamic_cast<CAboutDlg*>(&window->Owner());
        if (about == nullptr)
            return;
        window->setProperty("zovSeen", true);
        ++opened;
        if (inspect)
            inspect(*about);
        if (window->isVisible())
            about->EndDialog(IDCANCEL);
    });
    poll.start();
    action();
    poll.stop();
    return opened;
}
