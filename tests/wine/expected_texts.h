#pragma once
// The framework's texts for the time value's failure codes, for a driver that includes <windows.h>
// (which base/Exception.h's HRESULT would clash with).

#include <string>

std::u16string FailedText(); // E_FAIL
std::u16string InvalidArgumentText(); // E_INVALIDARG
