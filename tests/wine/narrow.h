#pragma once
// Text for test messages: ASCII kept, anything else shown as '?'.

#include <string>

template <class Text> std::string Narrow(const Text& text)
{
    std::string out;
    for (const auto c : text)
        out += c >= 0 && c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}
