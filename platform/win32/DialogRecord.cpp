/*
 * Holds the process's one table of dialog records, made on first use; a lookup adds no entry to
 * it.
 */
#include "platform/win32/DialogRecord.h"

namespace win32 {

std::map<HWND, std::unique_ptr<DialogRecord>>& Dialogs()
{
    static std::map<HWND, std::unique_ptr<DialogRecord>> dialogs;
    return dialogs;
}

DialogRecord* Find(HWND window)
{
    auto& dialogs = Dialogs();
    const auto it = dialogs.find(window);
    return it == dialogs.end() ? nullptr : it->second.get();
}

} // namespace win32
