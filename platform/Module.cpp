#include "platform/Module.h"

#include <QFile>
#include <QString>
#include <sys/stat.h>

#include "platform/QtBridge.h"

std::u16string GetModuleFileName()
{
    // The executable file itself, under its name on disk now: started through a symbolic link,
    // the link's target (the link's own name and directory play no part).
    return ToU16(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}

std::uint32_t GetFileAttributes(const std::u16string& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(ToQString(path)).constData(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
