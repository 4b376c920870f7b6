#pragma once
// The system's description of a failure code, defined once per system: base/SystemMessagePosix.cpp
// keeps the texts of the codes this program raises, base/SystemMessageWin32.cpp asks Windows. The
// code is spelt std::int32_t (HRESULT's type), so that the header goes beside windows.h too.

#include <cstdint>
#include <string>

// The description, or empty when the system has none.
[[nodiscard]] std::u16string SystemMessageText(std::int32_t sc);
