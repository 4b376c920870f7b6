#pragma once
// A static control made a web link, across the seam (Win32.h says why there is one): plain C++,
// with the system's handles as opaque pointers.

#include <cstdint>
#include <functional>
#include <string>

namespace win32 {

struct Window; // a real HWND

// A static made a web link: painted with the colours given, a hand over it, a click calls `follow`.
struct LinkState {
    std::u16string url;
    bool underline = true;
    bool visited = false;
    std::uint32_t normal = 0, visitedColour = 0, hover = 0;
};
struct Link;
Link* MakeLink(Window* window, int id, std::function<void()> follow);
void DestroyLink(Link* link);
bool LinkExists(const Link* link);
void SetLinkState(Link* link, const LinkState& state);

} // namespace win32
