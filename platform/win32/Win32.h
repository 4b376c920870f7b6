#pragma once
// The Windows backend's only way to <windows.h>. The framework's headers (platform/WinTypes.h,
// base/Exception.h, so platform/Backend.h and every header that includes them) define HWND, WM_*,
// MB_* and the like for themselves, and clash with the system's. So the backend is two halves that
// meet in WindowSink.h and the Native*.h headers, which include neither:
//  - Native*.cpp and Dialog{Keys,Looks,Record}.cpp include this header (Handles.h and
//    Dialog{Keys,Looks,Paint,Record}.h include it for them) and no framework header; they do the Win32
//    work on real handles, one concern a file;
//  - Application, Controls, DialogWindow, Icon, Link, MessageBox, ModalRun, Module, Painter,
//    StyleFile and WindowFromTemplate.cpp, named as in platform/qt/, include the framework and no
//    system header; they define what platform/Backend.h declares on top of the Native*.h headers.
// Handles cross the seam as opaque pointers (win32::Window*, win32::Icon*), cast to and from the
// real HWND and HICON only in the system half. Message numbers, styles and MB_* values cross as
// plain integers: the framework's have the system's values.

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>
