#pragma once
// res/'s dialog templates as the in-memory extended dialog templates (DLGTEMPLATEEX, then one
// DLGITEMTEMPLATEEX per control) that Windows' dialog functions take, so that both backends build
// their dialogs from the same data. Plain C++: built and checked without windows.h.

#include "platform/DialogTemplate.h"

#include <cstdint>
#include <vector>

// The template in 16-bit units, little-endian as Windows reads them. The vector's storage is
// aligned for the 32-bit fields, so its data() can be handed to CreateDialogIndirectParamW or
// DialogBoxIndirectParamW as it is.
[[nodiscard]] std::vector<std::uint16_t> BuildDialogTemplateEx(const DialogTemplate& dialog);
