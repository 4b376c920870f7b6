/*
 * Reads whole text files as UTF-8 into UTF-16, finds the running executable's path and tells a
 * directory from a file. A read first takes the bytes, up to a size limit, then decodes them
 * strictly; a failure in either step gives null, so an unreadable file stays distinct from an
 * empty one. Handles sit in a scope object that closes them on every return.
 */
#include "platform/win32/NativeFiles.h"

#include "platform/win32/Handles.h"

#include <string_view>

namespace win32 {

namespace {

// An open file, closed on every way out (an allocation that fails included).
class OpenFile {
public:
    explicit OpenFile(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~OpenFile()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    [[nodiscard]] bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE Handle() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The whole content of a disk file of at most `maxBytes`, or null.
std::optional<std::string> ReadBytes(const std::u16string& path, std::size_t maxBytes)
{
    // Sharing for reading only makes the open fail while another program has the file open for
    // writing.
    const OpenFile file(
        CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size {};
    // Pipes and consoles are refused by type, and the size is checked before any memory is taken
    // for it.
    if (!file.IsOpen() || GetFileType(file.Handle()) != FILE_TYPE_DISK || !GetFileSizeEx(file.Handle(), &size)
        || size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > maxBytes)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file needs no read. A short read counts as failure, or the rest of the buffer would
    // pass for content as zeros.
    if (!bytes.empty()
        && (!ReadFile(file.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)
            || got != bytes.size()))
        return std::nullopt;
    return bytes;
}

} // namespace

std::optional<std::u16string> ReadTextFile(const std::u16string& path, std::size_t maxBytes)
{
    const std::optional<std::string> bytes = ReadBytes(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    std::string_view utf8 = *bytes;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);
    // Handled apart because MultiByteToWideChar fails on a length of zero, which would look like
    // bad UTF-8.
    if (utf8.empty())
        return std::u16string();
    // This call only measures; with MB_ERR_INVALID_CHARS a malformed sequence gives 0 here, before
    // anything is allocated.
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
        // A result equal to the buffer's size means the path was cut, so the buffer doubles: 260,
        // 520 and so on up to 33280, after which the answer is empty.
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
    // The open asks for no access rights, as only attributes are wanted; the backup flag is what
    // lets a directory be opened.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A link counts by what it leads to: a dangling one is no entry.
        const OpenFile target(
            CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION info {};
        if (!target.IsOpen() || !GetFileInformationByHandle(target.Handle(), &info))
            return INVALID_FILE_ATTRIBUTES;
        return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY
                                                                  : FILE_ATTRIBUTE_NORMAL;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

} // namespace win32
