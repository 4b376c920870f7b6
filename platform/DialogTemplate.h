#pragma once
// A dialog template as data: the window and its controls in dialog units, in template order (which
// is also the z-order and the tab order). The system's resources hold these; platform/ builds the
// widgets from them.

#include "platform/WinTypes.h"

#include <span>
#include <vector>

enum class ControlKind { Edit, Static, Button };

struct ControlTemplate {
    ControlKind kind;
    int id; // -1 for controls the code never addresses
    const char* name; // the id's symbolic name, or nullptr; used as the widget's object name
    const char16_t* text; // for an SS_ICON static: empty, the icon comes from iconId
    int x, y, cx, cy; // dialog units
    DWORD style; // WS_CHILD | WS_VISIBLE included
    int iconId = 0;
};

struct DialogTemplate {
    UINT id;
    const char16_t* caption;
    const char16_t* fontName;
    int pointSize;
    std::uint8_t charset;
    int x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
    std::span<const ControlTemplate> controls;
};

// A static text that the template leaves empty and the code addresses by id is where the program
// writes a value (a result). Labels and captions are the other statics.
[[nodiscard]] bool ShowsAValue(const ControlTemplate& c);

// What a screen reader names each control after: for an edit box or a value text, the index of the
// nearest label with text on its left in the same row; -1 for every other control, or when there
// is no such label. Decided on the template's rectangles, so that every backend pairs them alike.
[[nodiscard]] std::vector<int> NamingLabels(std::span<const ControlTemplate> controls);
