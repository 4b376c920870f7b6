#include "platform/win32/NativeShell.h"

#include "platform/win32/Handles.h"

#include <objbase.h>
#include <shellapi.h>

#include <string>

namespace win32 {

namespace {

// A function of a library of the system's folder, loaded at its first use: the shell and COM are
// wanted only for the link and for help, not at every start (each brings libraries of its own).
template <class Function> Function SystemFunction(const wchar_t* library, const char* name)
{
    const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

decltype(&ShellExecuteExW) ShellExecuteFunction()
{
    static const auto function
        = SystemFunction<decltype(&ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
    return function;
}

// ShellExecuteExW may hand the address to a shell extension that COM activates: Microsoft asks the
// caller to initialise COM first, single-threaded and without OLE1's DDE. Started at the first
// opening, on the thread that opens (the user interface's, which lives as long as the program),
// and ended by EndShell; a thread that has COM in another mode already keeps it, and is not ended
// here.
bool g_comStarted = false;

void StartCom()
{
    if (g_comStarted)
        return;
    static const auto initialise = SystemFunction<decltype(&CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    g_comStarted = initialise != nullptr
        && SUCCEEDED(initialise(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

} // namespace

std::intptr_t ShellOpen(std::u16string_view target)
{
    StartCom();
    const auto shellExecute = ShellExecuteFunction();
    if (shellExecute == nullptr)
        return SE_ERR_DLLNOTFOUND;
    const std::u16string file(target);
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    // Its result is wanted here; the shell's own failure box would say it a second time.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = Wide(file);
    info.nShow = SW_SHOWNORMAL;
    const BOOL started = shellExecute(&info);
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    return ShellOpenResult(started != FALSE, reinterpret_cast<std::intptr_t>(info.hInstApp), error);
}

void EndShell()
{
    if (!g_comStarted)
        return;
    g_comStarted = false;
    if (const auto uninitialise = SystemFunction<decltype(&CoUninitialize)>(L"ole32.dll", "CoUninitialize"))
        uninitialise();
}

std::intptr_t ShellOpenResult(bool started, std::intptr_t instApp, std::uint32_t lastError)
{
    // Success is the call's answer. hInstApp says more only with SEE_MASK_NOCLOSEPROCESS, which
    // is not asked for: a handler started through COM or DDE may leave it at 0.
    if (started)
        return instApp > 32 ? instApp : 33;
    switch (lastError) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return SE_ERR_OOM;
    case ERROR_NO_ASSOCIATION:
        return SE_ERR_NOASSOC;
    case ERROR_DLL_NOT_FOUND:
        return SE_ERR_DLLNOTFOUND;
    case ERROR_SHARING_VIOLATION:
        return SE_ERR_SHARE;
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    case ERROR_DDE_FAIL:
        return SE_ERR_DDEFAIL;
    default:
        break;
    }
    // An error the shell's results have no name for: the one the shell set beside it, if any.
    return instApp > 0 && instApp <= 32 ? instApp : SE_ERR_DDEFAIL;
}

} // namespace win32
