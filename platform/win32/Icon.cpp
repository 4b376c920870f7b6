// The Win32 backend's icons: what platform/Backend.h declares of them, on the system half in
// NativePainter.h. No system header here.

#include "platform/Backend.h"
#include "platform/win32/IconHandle.h"
#include "platform/win32/NativePainter.h"

#include <map>
#include <memory>

HICON backend::LoadIconResource(int resourceId)
{
    // Loaded once and shared, like the system's resource icons.
    static std::map<int, std::unique_ptr<IconHandle>> cache;
    if (auto it = cache.find(resourceId); it != cache.end())
        return it->second.get();
    auto handle = std::make_unique<IconHandle>(
        IconHandle {win32::LoadProgramIcon(resourceId, true), win32::LoadProgramIcon(resourceId, false)});
    if (handle->big == nullptr && handle->small == nullptr)
        return nullptr;
    return cache.emplace(resourceId, std::move(handle)).first->second.get();
}
