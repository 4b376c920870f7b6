#pragma once
// Dialog units to pixels: one horizontal unit is a quarter of the dialog font's average character
// width, one vertical unit an eighth of its character height.

struct DialogBaseUnits {
    int cx; // average character width, pixels
    int cy; // character height, pixels
};

struct PixelRect {
    int x, y, width, height;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A window's client area, pixels.
struct ClientRect {
    int width = 0;
    int height = 0;
};

// a * b / c rounded to the nearest integer, halves away from zero.
constexpr int MulDiv(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const long long num = product < 0 ? -product : product;
    const long long den = c < 0 ? -static_cast<long long>(c) : c;
    const long long quotient = (num + den / 2) / den;
    return static_cast<int>(negative ? -quotient : quotient);
}

constexpr PixelRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits base)
{
    return {MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8), MulDiv(cx, base.cx, 4), MulDiv(cy, base.cy, 8)};
}

// The average width as the host's dialog services take it: the width of the 52 Latin letters
// divided by 26, plus one, halved.
constexpr int AverageCharWidth(int widthOfAlphabet)
{
    return (widthOfAlphabet / 26 + 1) / 2;
}
