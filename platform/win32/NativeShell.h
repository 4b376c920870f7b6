#pragma once
// The shell's "open", for the link and for help, across the seam (Win32.h says why there is one).
// Plain C++.

#include <cstdint>
#include <string_view>

namespace win32 {

// The shell's "open": above 32 for success, else the shell's failure result. The first call starts
// COM on the calling thread (the user interface's) for the shell, to be ended by EndShell.
std::intptr_t ShellOpen(std::u16string_view target);
// Ends COM on this thread where ShellOpen started it; at the end of the program.
void EndShell();
// ShellOpen's result from ShellExecuteExW's: its BOOL, the hInstApp it left, and GetLastError
// after a FALSE.
[[nodiscard]] std::intptr_t ShellOpenResult(bool started, std::intptr_t instApp, std::uint32_t lastError);

} // namespace win32
