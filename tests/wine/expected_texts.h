#pragma once
// The texts a message box shows for the time value's failure codes: Windows' own description of
// each (FormatMessageW, in the user's language, without its closing line break), asked here
// directly, not through the framework whose texts the driver judges.

#include <string>

std::u16string FailedText(); // E_FAIL
std::u16string InvalidArgumentText(); // E_INVALIDARG
