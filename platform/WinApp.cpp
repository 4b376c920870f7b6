/*
 * Registers the application object, derives its title and help file from the executable's path,
 * and starts it through the backend. Construction sets the global pointer; Run then fills in the
 * names before the backend gets the object. CallAppStart turns an escaped exception into an exit
 * status, and ID_HELP reaches OnHelp through the message map.
 */
#include "platform/WinApp.h"

#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/Module.h"

#include <algorithm>

namespace {

CWinApp* g_app = nullptr;

constexpr char16_t kHelpFailed[] = u"启动帮助失败。"; // 0xF107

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
    // The pointer is cleared only if it still names this object, so a later one stays registered.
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
    const std::size_t slash = LastPathSeparator(path);
    const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind(u'.');
    // A dot in a directory or at the start of the name does not count: in "/opt/a.b/tool" the dot
    // is at 6 and the name starts at 9, so the result is npos.
    return (dot == std::u16string_view::npos || dot <= nameStart) ? std::u16string_view::npos : dot;
}
} // namespace

std::u16string TitleFromModulePath(std::u16string_view modulePath)
{
    const std::size_t slash = LastPathSeparator(modulePath);
    const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    // An npos start becomes the path's length, which keeps a name without extension whole.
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
    // A title given to the constructor wins over the file name.
    if (m_title.empty())
        m_title = TitleFromModulePath(module);
    m_helpFilePath = HelpFileFromModulePath(module);
}

void CWinApp::OnHelp()
{
    if (!backend::OpenHelpFile(m_helpFilePath))
        AppMessageBox(kHelpFailed, MB_OK | MB_ICONEXCLAMATION);
}

int CWinApp::CallAppStart()
{
    try {
        OnAppStart();
        return 0;
    } catch (...) {
        // The dialogs have gone with the unwinding; a user started from a menu still sees why.
        ReportEscapedException(std::current_exception(), FailureBox::WindowProcedure);
        return 1;
    }
}

int CWinApp::Run(char* programName)
{
    InitFromModule();
    return backend::RunApplication(*this, programName);
}
