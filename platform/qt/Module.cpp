#include "platform/Backend.h"
#include "platform/Module.h"
#include "platform/qt/QtBridge.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <sys/stat.h>

std::u16string backend::ModuleFileName()
{
    // The executable file itself, under its name on disk now: started through a symbolic link,
    // the link's target (the link's own name and directory play no part).
    return ToU16(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}

std::uint32_t backend::FileAttributes(const std::u16string& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(ToQString(path)).constData(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

bool backend::OpenHelpFile(const std::u16string& path)
{
    // FIXME: desktop viewers take no help context (the dialog's template number), so the help
    // file opens at its start whichever dialog asked.
    const QString file = ToQString(path);
    return QFileInfo(file).isReadable() && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
