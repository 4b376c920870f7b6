#include "base/IntegerParse.h"

#include <limits>

bool IsExchangeSpace(char16_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0)
        return true;
    if (c < 0x100)
        return false;
    // Unicode white space above U+00FF, less the no-break spaces U+2007 and U+202F, which the C
    // library's wide classification does not count as spaces either.
    switch (c) {
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return (c >= 0x2000 && c <= 0x200A && c != 0x2007);
    }
}

namespace {
template <class Int> std::optional<Int> Parse(std::u16string_view text)
{
    using Unsigned = std::make_unsigned_t<Int>;
    text = text.substr(0, kMaxReadChars);
    std::size_t i = 0;
    while (i < text.size() && IsExchangeSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The magnitude may reach |min| for a negative number, one more than max.
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Int>::max()) + (negative ? 1u : 0u);
    Unsigned magnitude = 0;
    const std::size_t firstDigit = i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const auto digit = static_cast<Unsigned>(text[i] - u'0');
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = static_cast<Unsigned>(magnitude * 10 + digit);
    }
    if (i == firstDigit)
        return std::nullopt;
    if (!negative)
        return static_cast<Int>(magnitude);
    // Two's complement negation of the magnitude, defined also for |min|.
    return static_cast<Int>(static_cast<Unsigned>(0u - magnitude));
}
} // namespace

std::optional<std::int32_t> ParseInt32(std::u16string_view text)
{
    return Parse<std::int32_t>(text);
}

std::optional<std::int64_t> ParseInt64(std::u16string_view text)
{
    return Parse<std::int64_t>(text);
}

std::u16string_view FormatInt(std::int64_t value, char16_t (&buffer)[24])
{
    auto magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t pos = std::size(buffer);
    do {
        buffer[--pos] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        buffer[--pos] = u'-';
    return {buffer + pos, std::size(buffer) - pos};
}
