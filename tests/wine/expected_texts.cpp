/*
 * Both functions pass their code to one helper, which asks Windows afresh on each call.
 */
#include "expected_texts.h"

#include <windows.h>

namespace {

std::u16string SystemText(HRESULT code)
{
    wchar_t text[512] = L"";
    // No insert arguments are passed, so placeholders such as %1 stay in the text as they are.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, 512, nullptr);
    // A failed lookup returns length 0, giving an empty string.
    std::u16string result(text, text + length);
    while (!result.empty() && (result.back() == u'\n' || result.back() == u'\r'))
        result.pop_back();
    return result;
}

} // namespace

std::u16string FailedText()
{
    return SystemText(E_FAIL);
}

std::u16string InvalidArgumentText()
{
    return SystemText(E_INVALIDARG);
}
