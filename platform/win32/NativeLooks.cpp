/*
 * Builds the new looks with their background brushes completely before they replace the current
 * ones, so an exception on the way leaves the old looks in place.
 */
#include "platform/win32/NativeLooks.h"

#include "platform/win32/DialogLooks.h"

#include <memory>
#include <utility>

namespace win32 {

void SetLooks(const StyleLooks& looks)
{
    auto made = std::make_unique<Looks>();
    made->looks = looks;
    for (std::size_t kind = 0; kind < kStyledKinds; ++kind)
        if (const auto background = Background(looks, static_cast<StyledKind>(kind)))
            made->brushes[kind] = CreateSolidBrush(*background);
    CurrentLooks() = std::move(made);
}

} // namespace win32
