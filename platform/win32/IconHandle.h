#pragma once
// The Win32 backend's icon, on the framework's side of the seam (Win32.h says why there is one):
// what platform/WinTypes.h's HICON points to.

namespace win32 {
struct Icon;
} // namespace win32

struct IconHandle {
    win32::Icon* big;
    win32::Icon* small;
};
