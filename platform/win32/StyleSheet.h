#pragma once
// What native Windows controls can take from the program's style file (a Qt style sheet): for
// dialogs, labels, edit boxes, push buttons and group boxes, from rules whose selectors are those
// type names or `*`, the background and text colours and the font's family and size. Everything
// else in the sheet is passed over. Plain C++: built and checked without windows.h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class StyledKind { Dialog, Label, Edit, PushButton, GroupBox };
inline constexpr std::size_t kStyledKinds = 5;

struct StyleLook {
    std::optional<std::uint32_t> background; // 0x00BBGGRR
    std::optional<std::uint32_t> text;
    std::u16string fontFamily; // empty: the template's
    int fontPoints = 0; // 0: the template's
    friend bool operator==(const StyleLook&, const StyleLook&) = default;
};

using StyleLooks = std::array<StyleLook, kStyledKinds>;

// Null when the sheet cannot be read as a style sheet at all (a brace left open or closed twice).
[[nodiscard]] std::optional<StyleLooks> ParseStyleSheet(std::u16string_view sheet);
