// The Win32 backend's style file: what platform/Backend.h declares of it, on the system half in
// NativeFiles.h and NativeLooks.h. No system header here.

#include "platform/Backend.h"
#include "platform/SkinManager.h"
#include "platform/win32/NativeFiles.h"
#include "platform/win32/NativeLooks.h"
#include "platform/win32/StyleSheet.h"

bool backend::LoadStyleFile(const std::u16string& path)
{
    const std::optional<std::u16string> sheet
        = win32::ReadTextFile(path, CXTPSkinManager::kMaxStyleFileBytes);
    if (!sheet)
        return false;
    const std::optional<StyleLooks> looks = ParseStyleSheet(*sheet);
    if (!looks)
        return false;
    win32::SetLooks(*looks);
    return true;
}
