#include "platform/qt/Application.h"

#include "platform/Backend.h"
#include "platform/WinApp.h"
#include "platform/qt/QtBridge.h"
#include "platform/qt/Wayland.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

int backend::RunApplication(CWinApp& app, char* programName)
{
    // Some launchers hand on SIGCHLD ignored; the kernel would then reap the desktop's opener
    // before its result could be read. Nothing has been started yet.
    struct sigaction childDefault { };
    childDefault.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &childDefault, nullptr);
    if (!HasDisplay()) {
        const QString title = ToQString(app.GetTitle());
        std::fprintf(stderr,
            "%s: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
            title.toLocal8Bit().constData());
        return 1;
    }
    // The program reads no command line, and nor may the toolkit: its options (-style, -reverse,
    // -stylesheet, -qwindowtitle...) would let a launcher's Exec line change the program. It gets
    // the name alone; the platform is still chosen through QT_QPA_PLATFORM, as on any Qt desktop.
    char fallbackName[] = "zov-oziror";
    char* toolkitArgv[] = {programName != nullptr ? programName : fallbackName, nullptr};
    int toolkitArgc = 1;
    QApplication application(toolkitArgc, toolkitArgv);
    // The program never runs a loop of its own; closing a last window must not end a modal run.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("zov-oziror"));
    LoadToolkitTranslations();
    const int status = app.CallAppStart();
    WaitForCompositorBeforeExit();
    return status;
}

void LoadToolkitTranslations()
{
    // The standard buttons and the edit boxes' menus read as they would on a Chinese desktop.
    static QTranslator translator;
    if (translator.isEmpty()
        && translator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
}
