#include "platform/win32/DialogTemplateEx.h"

#include <utility>

namespace {

// The predefined window classes, named by atom in a template.
constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kEditClass = 0x0081;
constexpr std::uint16_t kStaticClass = 0x0082;

constexpr std::uint16_t kOrdinal = 0xFFFF; // a number follows in place of a string
constexpr std::uint16_t kNormalWeight = 400;

class Writer {
public:
    void Word(std::uint16_t value) { m_units.push_back(value); }
    void Dword(std::uint32_t value)
    {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    void Short(int value) { Word(static_cast<std::uint16_t>(static_cast<std::int16_t>(value))); }
    void Text(const char16_t* text)
    {
        for (; *text != u'\0'; ++text)
            Word(*text);
        Word(0);
    }
    // Every item starts on a 32-bit boundary.
    void AlignDword()
    {
        if (m_units.size() % 2 != 0)
            Word(0);
    }
    [[nodiscard]] std::vector<std::uint16_t> Take() { return std::move(m_units); }

private:
    std::vector<std::uint16_t> m_units;
};

std::uint16_t ClassAtom(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Edit:
        return kEditClass;
    case ControlKind::Static:
        return kStaticClass;
    case ControlKind::Button:
        break;
    }
    return kButtonClass;
}

} // namespace

std::vector<std::uint16_t> BuildDialogTemplateEx(const DialogTemplate& dialog)
{
    Writer out;
    out.Word(1); // version
    out.Word(0xFFFF); // the extended template's signature
    out.Dword(0); // help id
    out.Dword(dialog.exStyle);
    out.Dword(dialog.style);
    out.Word(static_cast<std::uint16_t>(dialog.controls.size()));
    out.Short(dialog.x);
    out.Short(dialog.y);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Word(0); // no menu
    out.Word(0); // the system's dialog class
    out.Text(dialog.caption);
    if ((dialog.style & DS_SETFONT) != 0) {
        out.Word(static_cast<std::uint16_t>(dialog.pointSize));
        out.Word(kNormalWeight);
        out.Word(static_cast<std::uint16_t>(dialog.charset << 8)); // italic (low byte) 0, then the charset
        out.Text(dialog.fontName);
    }
    for (const ControlTemplate& control : dialog.controls) {
        out.AlignDword();
        out.Dword(0); // help id
        out.Dword(0); // extended style
        out.Dword(control.style);
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<std::uint32_t>(control.id));
        out.Word(kOrdinal);
        out.Word(ClassAtom(control.kind));
        if (control.iconId != 0) {
            out.Word(kOrdinal); // the icon resource by number
            out.Word(static_cast<std::uint16_t>(control.iconId));
        } else {
            out.Text(control.text);
        }
        out.Word(0); // no creation data
    }
    return out.Take();
}
