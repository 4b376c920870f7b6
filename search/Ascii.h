#pragma once
// Character classes of the ASCII text the search reads (a query's ASCII form, a TZ value), whatever
// the C library's locale would say of other characters.

// '0' to '9'.
[[nodiscard]] constexpr bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
