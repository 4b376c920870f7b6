/*
 * Forwards questions about the executable and files to the backend, and finds path separators by
 * the platform's rule.
 */
#include "platform/Module.h"

#include "platform/Backend.h"

std::u16string GetModuleFileName()
{
    return backend::ModuleFileName();
}

std::uint32_t GetFileAttributes(const std::u16string& path)
{
    return backend::FileAttributes(path);
}

std::size_t LastPathSeparator(std::u16string_view path)
{
#ifdef _WIN32
    return path.find_last_of(u"/\\");
#else
    return path.rfind(u'/');
#endif
}
