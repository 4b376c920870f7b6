#pragma once
// How the fuzz targets that read UTF-16 text turn libFuzzer's bytes into it: a byte below 0xF0 is
// that code unit (ASCII and Latin-1, so digits, signs, braces and letters are cheap to find), 0xF0
// and above takes the next two bytes as one code unit, so any code unit can be reached.

#include <cstddef>
#include <cstdint>
#include <string>

inline std::u16string Utf16Input(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] < 0xF0 || i + 2 >= size) {
            text.push_back(static_cast<char16_t>(data[i]));
        } else {
            text.push_back(static_cast<char16_t>((data[i + 1] << 8) | data[i + 2]));
            i += 2;
        }
    }
    return text;
}
