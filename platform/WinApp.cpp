#include "platform/WinApp.h"

#include "platform/DialogUnits.h"
#include "platform/MessageBox.h"
#include "platform/Module.h"
#include "platform/QtBridge.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

CWinApp* g_app = nullptr;

constexpr char16_t kHelpFailed[] = u"启动帮助失败。"; // 0xF107

bool HasDisplay()
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

CWinApp* GetApp()
{
    return g_app;
}

CWinApp::CWinApp(const char16_t* appName)
{
    if (appName)
        m_title = appName;
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

const MessageMap* CWinApp::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnCommandEntry<&CWinApp::OnHelp>(ID_HELP, 0),
    };
    static constexpr MessageMap map {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

namespace {
// Where the extension of a path's file name starts, or npos when it has none.
std::size_t ExtensionStart(std::u16string_view path)
{
    const std::size_t slash = path.rfind(u'/');
    const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(u'.');
    return (dot == std::u16string_view::npos || dot <= nameStart) ? std::u16string_view::npos : dot;
}
} // namespace

std::u16string TitleFromModulePath(std::u16string_view modulePath)
{
    const std::size_t slash = modulePath.rfind(u'/');
    const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    const std::size_t end = std::min(ExtensionStart(modulePath), modulePath.size());
    return std::u16string(modulePath.substr(nameStart, end - nameStart));
}

std::u16string HelpFileFromModulePath(std::u16string_view modulePath)
{
    const std::size_t end = std::min(ExtensionStart(modulePath), modulePath.size());
    return std::u16string(modulePath.substr(0, end)) + u".HLP";
}

void CWinApp::InitFromModule()
{
    const std::u16string module = GetModuleFileName();
    if (m_title.empty())
        m_title = TitleFromModulePath(module);
    m_helpFilePath = HelpFileFromModulePath(module);
}

void CWinApp::OnHelp()
{
    // FIXME: desktop viewers take no help context (the dialog's template number), so the help
    // file opens at its start whichever dialog asked.
    const QString path = ToQString(m_helpFilePath);
    const bool opened = QFileInfo(path).isReadable() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        AppMessageBox(kHelpFailed, MB_OK | MB_ICONEXCLAMATION);
}

int CWinApp::Run(char* programName)
{
    // Some launchers hand on SIGCHLD ignored; the kernel would then reap the desktop's opener
    // before its result could be read. Nothing has been started yet.
    struct sigaction childDefault { };
    childDefault.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &childDefault, nullptr);
    InitFromModule();
    if (!HasDisplay()) {
        const QString title = ToQString(m_title);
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
    OnAppStart();
    return 0;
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

QFont DialogFont(const char16_t* faceName, int pointSize)
{
    QFont font;
    const QString face = ToQString(faceName ? faceName : u"");
    // Debian's fontconfig has no alias for the Song face the templates name; map it ourselves.
    if (face == QStringLiteral("宋体"))
        font.setFamilies({QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    else if (!face.isEmpty())
        font.setFamily(face);
    // Points as the host counts them for dialogs: at 96 pixels per inch; Qt scales for high DPI.
    font.setPixelSize(MulDiv(pointSize, 96, 72));
    return font;
}
