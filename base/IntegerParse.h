#pragma once
// The integer reading of the exchange: leading white space, one optional ASCII sign, one or more
// ASCII digits, and everything after the digits ignored. Only the first kMaxReadChars code units of
// a box are ever looked at. A number that does not fit the field is rejected rather than wrapped.

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr std::size_t kMaxReadChars = 63;

[[nodiscard]] bool IsExchangeSpace(char16_t c);
[[nodiscard]] std::optional<std::int32_t> ParseInt32(std::u16string_view text);
[[nodiscard]] std::optional<std::int64_t> ParseInt64(std::u16string_view text);

// Decimal text as the exchange writes it: a minus sign for negatives, no padding or grouping.
[[nodiscard]] std::u16string_view FormatInt(std::int64_t value, char16_t (&buffer)[24]);
