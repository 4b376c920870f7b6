#include "platform/Backend.h"
#include "platform/qt/DialogWindow.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QEventLoop>

HWND backend::ActivePopup(HWND mainWindow)
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? ToHwnd(modal) : mainWindow;
}

int backend::RunModal(DialogWindow& window)
{
    if (window.parentWidget() == nullptr) {
        // An unowned dialog disables no owner, so its run is not marked modal: window managers
        // would treat the program's main window as a dialog of nothing.
        QEventLoop loop;
        QObject::connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
        window.show();
        window.activateWindow(); // as a modal run would: typing goes to the new window
        loop.exec(QEventLoop::DialogExec);
        return -1; // the framework knows whether EndDialog ended it; else a quit
    }
    window.setResult(-1); // stays so when the loop is left without EndDialog (a quit)
    return window.exec();
}

void backend::EndModalRun(DialogWindow& window, int code)
{
    window.done(code);
}
