/*
 * Finds the handler for a message by walking a chain of static tables, and runs it on the target.
 */
#include "platform/MessageMap.h"

namespace {
bool Matches(const MessageMapEntry& entry, const Message& message)
{
    if (entry.message != message.message)
        return false;
    // Other messages match by number alone; their entries' id and code are not looked at.
    if (message.message != WM_COMMAND)
        return true;
    // WM_COMMAND packs the notification code in the high word and the id in the low word.
    const auto id = static_cast<UINT>(message.wParam & 0xFFFF);
    const auto code = static_cast<UINT>((message.wParam >> 16) & 0xFFFF);
    return entry.id == id && entry.code == code;
}
} // namespace

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    // No base and no entries: this table ends the walk.
    static constexpr MessageMap map {nullptr, {}};
    return &map;
}

bool CCmdTarget::DispatchToMap(const Message& message, LRESULT& result)
{
    // GetMessageMap is virtual, so the walk starts at the object's own class.
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry& entry : map->entries) {
            if (Matches(entry, message)) {
                result = entry.handler(*this, message);
                return true;
            }
        }
    }
    return false;
}
