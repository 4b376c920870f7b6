#pragma once
// The style file's looks on the dialogs' windows: each control's font for the window's DPI, and
// the colours the dialog answers with (Win32.h says how the halves meet; NativeLooks.h loads them).

#include "platform/win32/StyleSheet.h"
#include "platform/win32/Win32.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace win32 {

struct DialogRecord;

// The style file's looks and a brush for each kind's background, made when the file is loaded: a
// colour message, which comes while something paints, makes nothing.
struct Looks {
    Looks() = default;
    Looks(const Looks&) = delete;
    Looks& operator=(const Looks&) = delete;
    ~Looks()
    {
        for (const HBRUSH brush : brushes)
            if (brush != nullptr)
                DeleteObject(brush);
    }
    StyleLooks looks;
    std::array<HBRUSH, kStyledKinds> brushes {};
};

std::unique_ptr<Looks>& CurrentLooks();

// The background of a kind: a label's or a group box's is the dialog's unless it has its own.
std::optional<std::uint32_t> Background(const StyleLooks& looks, StyledKind kind);

UINT WindowDpi(HWND window);

// Gives each control the font of its kind's look at `dpi`, made for this window; the window's fonts
// of before are deleted once no control has them.
void ApplyFonts(HWND dialog, DialogRecord& record, UINT dpi, bool redraw);

// A value box's text starts where the label's it stands for would: an edit box keeps margins inside
// its frame, which it sets again with each new font.
void AlignValueBoxes(HWND dialog, const DialogRecord& record);

// The answer to a WM_CTLCOLOR* message: the brush of the look's background, its text colour; null
// for the system's own.
HBRUSH Colours(const DialogRecord* record, UINT message, HDC dc, HWND control);

// Runs after the dialog manager's own handling of a DPI change, which gives every control the
// template's font made anew for the new DPI: the style file's fonts are made for it and given again.
LRESULT CALLBACK DpiProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR);

} // namespace win32
