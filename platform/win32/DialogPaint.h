#pragma once
// One BeginPaint..EndPaint of one dialog window, kept in the window's DialogRecord: what
// NativePainter.h's opaque Painter is (Win32.h says how the halves meet).

#include "platform/win32/Win32.h"

namespace win32 {

struct Painter {
    HWND window = nullptr;
    PAINTSTRUCT paint {};
};

} // namespace win32
