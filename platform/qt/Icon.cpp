#include "platform/Backend.h"
#include "platform/qt/QtBridge.h"

#include <QDir>
#include <QIcon>
#include <map>
#include <memory>

HICON backend::LoadIconResource(int resourceId)
{
    // Loaded once and shared, like the host's resource icons.
    static std::map<int, std::unique_ptr<IconHandle>> cache;
    if (auto it = cache.find(resourceId); it != cache.end())
        return it->second.get();
    // The program's resources hold each icon group as ":/icons/<id>/<size>.png".
    const QDir dir(QStringLiteral(":/icons/%1").arg(resourceId));
    auto handle = std::make_unique<IconHandle>();
    for (const QString& file : dir.entryList({QStringLiteral("*.png")}, QDir::Files))
        handle->icon.addFile(dir.filePath(file));
    if (handle->icon.isNull())
        return nullptr;
    return cache.emplace(resourceId, std::move(handle)).first->second.get();
}
