// The Windows backend's style-sheet reader on any sheet. Whatever the sheet, it ends in looks or in
// nothing (the file unused), without a crash, a hang or memory out of proportion (libFuzzer's
// -timeout and -rss_limit_mb catch those), and:
//  - a colour is a 24-bit 0x00BBGGRR value;
//  - a font size is positive or 0 (the template's), and at most what six digits say;
//  - a font family holds none of the characters that end a declaration, a rule or a selector list;
//  - a sheet that was read gives the same looks with a comment or a rule for a control the backend
//    does not style after it (neither is a change to what native controls take).
// Input bytes become UTF-16 code units as fuzz/Utf16Input.h says.

#include "fuzz/Utf16Input.h"
#include "platform/win32/StyleSheet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void Fault(const char* what, std::size_t kind)
{
    std::fprintf(stderr, "%s (look %zu)\n", what, kind);
    std::abort();
}

void Check(const StyleLooks& looks)
{
    for (std::size_t kind = 0; kind < looks.size(); ++kind) {
        const StyleLook& look = looks[kind];
        if ((look.background && *look.background > 0xFFFFFF) || (look.text && *look.text > 0xFFFFFF))
            Fault("a colour beyond 24 bits", kind);
        if (look.fontPoints < 0 || look.fontPoints > 999999)
            Fault("a font size out of range", kind);
        if (look.fontFamily.find_first_of(u";{},") != std::u16string::npos)
            Fault("a font family with a delimiter in it", kind);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string sheet = Utf16Input(data, size);
    const std::optional<StyleLooks> looks = ParseStyleSheet(sheet);
    if (!looks)
        return 0;
    Check(*looks);
    for (const std::u16string_view after :
        {u"\n/* a comment { } */\n", u"\nQSlider { color: red; font-size: 30pt }\n"}) {
        if (ParseStyleSheet(sheet + std::u16string(after)) != looks)
            Fault("a comment or a rule for another control changed the looks", 0);
    }
    return 0;
}
