#pragma once
// The program's icons and the dialogs' paints, across the seam (Win32.h says why there is one):
// plain C++, with the system's handles as opaque pointers.

namespace win32 {

struct Window; // a real HWND
struct Icon; // a real HICON
struct Painter; // one BeginPaint..EndPaint of one window

// The icon group at the big and small sizes of the system; null when the program has none.
Icon* LoadProgramIcon(int resourceId, bool big);
// The window's paint (one at a time, kept with the window); null when it cannot begin.
Painter* OpenPaint(Window* window);
void ClosePaint(Painter* painter);
void PaintIcon(Painter* painter, int x, int y, Icon* icon);
void EraseBackground(Painter* painter);

} // namespace win32
