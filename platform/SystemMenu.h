#pragma once
// The window's system menu. Linux window managers own the title-bar menu, so each dialog keeps its
// own (Restore, Move, Minimise, Close, plus what the program appends), opened with Alt+Space, with
// the Menu key or Shift+F10 on a control that has no menu of its own, or with a right click on the
// dialog's background; choosing an item sends WM_SYSCOMMAND with its id.

#include "platform/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

class CSystemMenu {
public:
    struct Item {
        UINT flags;
        UINT id;
        std::u16string text;
    };

    CSystemMenu();
    bool AppendMenu(UINT flags, UINT id = 0, std::u16string_view text = {});
    [[nodiscard]] const std::vector<Item>& Items() const { return m_items; }

private:
    std::vector<Item> m_items;
};
