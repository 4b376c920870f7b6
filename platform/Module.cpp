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
