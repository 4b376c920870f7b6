#pragma once
// The running executable and the file system, as the system's code asks about them.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// Full path of the running executable; empty when the system cannot tell.
[[nodiscard]] std::u16string GetModuleFileName();
// INVALID_FILE_ATTRIBUTES when no entry of that path exists (a dangling link included).
[[nodiscard]] std::uint32_t GetFileAttributes(const std::u16string& path);
// Where the last directory separator of a path is (npos: none): '/', and on Windows '\\' too.
[[nodiscard]] std::size_t LastPathSeparator(std::u16string_view path);
