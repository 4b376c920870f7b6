#pragma once
// The executable's own path and the files beside it, across the seam (Win32.h says why there is
// one). Plain C++.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace win32 {

// A file's text, read as UTF-8; null when it is no readable file, is larger than `maxBytes` or is
// not UTF-8.
std::optional<std::u16string> ReadTextFile(const std::u16string& path, std::size_t maxBytes);

std::u16string ModuleFileName();
std::uint32_t FileAttributes(const std::u16string& path);

} // namespace win32
