#pragma once
// The seam's opaque windows and UTF-16 texts as the system's HWNDs and wide strings, for the system
// half of the Windows backend (Win32.h says why windows cross the seam as opaque pointers).

#include "platform/win32/Win32.h"

#include <string>

namespace win32 {

struct Window; // a real HWND

inline HWND H(Window* window)
{
    return reinterpret_cast<HWND>(window);
}

inline Window* W(HWND window)
{
    return reinterpret_cast<Window*>(window);
}

inline const wchar_t* Wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

inline bool HasClass(HWND window, const wchar_t* name)
{
    wchar_t found[32] = L"";
    GetClassNameW(window, found, 32);
    return CompareStringOrdinal(found, -1, name, -1, TRUE) == CSTR_EQUAL;
}

} // namespace win32
