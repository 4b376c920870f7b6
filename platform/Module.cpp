#include "platform/Module.h"

#include <QFile>
#include <QString>
#include <sys/stat.h>

#include "platform/QtBridge.h"

std::u16string GetModuleFileName()
{
    // The link names the file as it is now, under whatever name it was started.
    return ToU16(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}

std::uint32_t GetFileAttributes(const std::u16string& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(ToQString(path)).constData(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
