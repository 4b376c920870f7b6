// The Win32 backend's executable and help file: what platform/Backend.h declares of them, on the
// system half in NativeFiles.h and NativeShell.h. No system header here.

#include "platform/Backend.h"
#include "platform/win32/NativeFiles.h"
#include "platform/win32/NativeShell.h"

std::u16string backend::ModuleFileName()
{
    return win32::ModuleFileName();
}

std::uint32_t backend::FileAttributes(const std::u16string& path)
{
    return win32::FileAttributes(path);
}

bool backend::OpenHelpFile(const std::u16string& path)
{
    return win32::ShellOpen(path) > 32;
}
