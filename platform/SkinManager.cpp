/*
 * Keeps one skin manager in a function-local static, created on first request, and passes style
 * file paths to the backend.
 */
#include "platform/SkinManager.h"

#include "platform/Backend.h"

#include <memory>

namespace {

std::unique_ptr<CXTPSkinManager>& Manager()
{
    static std::unique_ptr<CXTPSkinManager> manager;
    return manager;
}

} // namespace

CXTPSkinManager* XTPSkinManager()
{
    auto& manager = Manager();
    if (!manager)
        manager = std::make_unique<CXTPSkinManager>();
    return manager.get();
}

bool XTPSkinManagerExists()
{
    return Manager() != nullptr;
}

bool CXTPSkinManager::LoadSkin(const char16_t* path, const char16_t*)
{
    // A null path is refused before the backend sees it.
    return path != nullptr && backend::LoadStyleFile(path);
}
