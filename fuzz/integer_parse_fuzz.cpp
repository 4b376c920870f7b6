// The exchange's integer reading against a reference written straight from its rules: leading
// white space (IsExchangeSpace), one ASCII sign, ASCII digits, the rest ignored, only the first 63
// code units looked at, and a number that does not fit the field rejected. The reference decides
// "fits" by comparing digit strings, not by arithmetic, so the two cannot share an overflow fault.
// Input bytes become UTF-16 code units as fuzz/Utf16Input.h says.

#include "base/IntegerParse.h"
#include "fuzz/Utf16Input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

template <class Int> std::optional<Int> Reference(std::u16string_view text)
{
    text = text.substr(0, 63);
    std::size_t i = 0;
    while (i < text.size() && IsExchangeSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::string digits;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        digits.push_back(static_cast<char>(text[i++]));
    if (digits.empty())
        return std::nullopt;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));

    // The largest magnitude the field holds, as text: max, or |min| (one more) for a negative.
    using Unsigned = std::make_unsigned_t<Int>;
    const Unsigned largest = static_cast<Unsigned>(std::numeric_limits<Int>::max()) + (negative ? 1u : 0u);
    const std::string limit = std::to_string(largest);
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
        return std::nullopt;
    const Unsigned magnitude = static_cast<Unsigned>(std::stoull(digits));
    if (!negative)
        return static_cast<Int>(magnitude);
    return magnitude == largest ? std::numeric_limits<Int>::min()
                                : static_cast<Int>(-static_cast<Int>(magnitude));
}

template <class Int>
void Check(const char* what, std::optional<Int> got, std::optional<Int> expected, const std::u16string& text)
{
    if (got == expected)
        return;
    std::fprintf(stderr, "%s disagrees with the reference for the text (UTF-16 units):", what);
    for (char16_t c : text)
        std::fprintf(stderr, " %04X", static_cast<unsigned>(c));
    std::fprintf(stderr, "\n  got %s%lld, expected %s%lld\n", got ? "" : "rejected ",
        got ? static_cast<long long>(*got) : 0LL, expected ? "" : "rejected ",
        expected ? static_cast<long long>(*expected) : 0LL);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = Utf16Input(data, size);
    Check("ParseInt32", ParseInt32(text), Reference<std::int32_t>(text), text);
    Check("ParseInt64", ParseInt64(text), Reference<std::int64_t>(text), text);
    return 0;
}
