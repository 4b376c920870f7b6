#pragma once
// res/'s two dialog templates as the test of the Windows templates sees them: the built template,
// and what each control should be, in plain types (windows.h and the framework's vocabulary
// cannot share a file).

#include <cstdint>
#include <string>
#include <vector>

struct ExpectedControl {
    int id;
    std::u16string className; // the system's class: Edit, Static or Button
    std::u16string text;
    int x, y, cx, cy; // dialog units
    std::uint32_t style;
};

struct ExpectedDialog {
    std::vector<std::uint16_t> dialogTemplate; // BuildDialogTemplateEx's
    std::u16string caption;
    std::u16string fontName;
    int x, y, cx, cy; // dialog units
    std::vector<ExpectedControl> controls;
};

[[nodiscard]] ExpectedDialog MainDialog();
[[nodiscard]] ExpectedDialog AboutDialog();
