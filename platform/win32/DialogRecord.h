#pragma once
// What the system half keeps for each dialog window beside the system's own data (one record per
// dialog; its controls, the system's "dialog items", have none), and the table of them all
// (Win32.h says how the halves meet).

#include "platform/win32/DialogPaint.h"
#include "platform/win32/StyleSheet.h"
#include "platform/win32/Win32.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace win32 {

class WindowSink;

struct DialogRecord {
    DialogRecord() = default;
    DialogRecord(const DialogRecord&) = delete;
    DialogRecord& operator=(const DialogRecord&) = delete;
    // The window's controls have let go of its fonts by now: the dialog's own go after its children.
    ~DialogRecord()
    {
        for (const HFONT font : fonts)
            if (font != nullptr)
                DeleteObject(font);
    }

    WindowSink* sink = nullptr;
    bool ended = false;
    int code = 0;
    bool menuAppended = false;
    // The message the sink is dispatching now (0: none), and whether it gave it back to the system.
    UINT dispatching = 0;
    bool useDefault = false;
    // The ids of the edit boxes that stand for the template's value texts: styled as labels.
    std::vector<int> valueBoxes;
    // The style file's fonts for this window, by StyledKind, made for `fontDpi`; owned.
    std::array<HFONT, kStyledKinds> fonts {};
    UINT fontDpi = 0;
    // The window's one paint at a time, kept here so that painting makes nothing that could fail.
    Painter painter;
    bool painting = false;
};

// Every dialog window of the process, with what it keeps beside the system's own data.
std::map<HWND, std::unique_ptr<DialogRecord>>& Dialogs();
// Null for a window that is no dialog of ours (or no longer one).
DialogRecord* Find(HWND window);

} // namespace win32
