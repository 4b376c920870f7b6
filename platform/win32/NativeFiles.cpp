#include "platform/win32/NativeFiles.h"

#include "platform/win32/Handles.h"

#include <string_view>

namespace win32 {

std::optional<std::u16string> ReadTextFile(const std::u16string& path, std::size_t maxBytes)
{
    const HANDLE file
        = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size {};
    std::string bytes;
    DWORD got = 0;
    const bool read = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart >= 0
        && static_cast<unsigned long long>(size.QuadPart) <= maxBytes
        && (bytes.resize(static_cast<std::size_t>(size.QuadPart)),
            bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
        && got == bytes.size();
    CloseHandle(file);
    if (!read)
        return std::nullopt;
    std::string_view utf8 = bytes;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    if (utf8.empty())
        return std::u16string();
    const int length = MultiByteToWideChar(
        CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
        reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

std::u16string ModuleFileName()
{
    std::u16string path(MAX_PATH, u'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD got = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), size);
        if (got == 0)
            return {};
        if (got < size) {
            path.resize(got);
            return path;
        }
        if (size >= 32768)
            return {};
        path.resize(static_cast<std::size_t>(size) * 2);
    }
}

std::uint32_t FileAttributes(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return INVALID_FILE_ATTRIBUTES;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link counts by what it leads to: a dangling one is no entry.
        const HANDLE target
            = CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE)
            return INVALID_FILE_ATTRIBUTES;
        BY_HANDLE_FILE_INFORMATION info {};
        const BOOL known = GetFileInformationByHandle(target, &info);
        CloseHandle(target);
        if (!known)
            return INVALID_FILE_ATTRIBUTES;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY
                                                                  : FILE_ATTRIBUTE_NORMAL;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

} // namespace win32
