/*
 * Turns a small subset of style sheet syntax into one look for each styled kind of control.
 * Comments are stripped into a separate buffer, the rules are cut from it, and then they are
 * applied in two passes, universal rules before those that name a type. Broken structure rejects
 * the whole sheet, while an unknown selector, property or value is merely skipped. The rules hold
 * views into the stripped text, so that buffer must not change until the last one is applied.
 */
#include "platform/win32/StyleSheet.h"

#include "platform/SkinManager.h"

#include <vector>

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds ASCII letters only, which is enough for the keywords compared here and doesn't depend on
// the locale.
char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameLetters(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Gives at least one part, even for empty text, so callers may take the front unchecked. Empty
// parts are kept: "a;" gives "a" and "".
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> parts;
    for (std::size_t at; (at = text.find(separator)) != std::u16string_view::npos; text.remove_prefix(at + 1))
        parts.push_back(Trim(text.substr(0, at)));
    parts.push_back(Trim(text));
    return parts;
}

// Digits only, with no sign or fraction. The limit of six digits keeps the value at 999999 or
// less, so neither it nor the pixel conversion can overflow an int.
std::optional<int> Number(std::u16string_view text)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    c = Lower(c);
    return c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
}

// Red goes in the low byte, the order of a COLORREF: 255, 0, 0 gives 0x0000FF. Channels must
// already be within 0 to 255.
std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

// #rgb, #rrggbb, rgb(r, g, b) or one of the basic names; null for anything else.
std::optional<std::uint32_t> Colour(std::u16string_view value)
{
    if (value.size() == 4 || value.size() == 7) {
        if (value[0] == u'#') {
            int digits[6];
            for (std::size_t i = 1; i < value.size(); ++i)
                if ((digits[i - 1] = HexDigit(value[i])) < 0)
                    return std::nullopt;
            // Multiplying by 17 doubles a digit: #f80 gives 255, 136, 0, the same as #ff8800.
            if (value.size() == 4)
                return Rgb(digits[0] * 17, digits[1] * 17, digits[2] * 17);
            return Rgb(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
        }
    }
    if (value.size() > 5 && SameLetters(value.substr(0, 4), u"rgb(") && value.back() == u')') {
        // Five characters are dropped from the length, the four of "rgb(" and the closing bracket.
        const std::vector<std::u16string_view> parts = Split(value.substr(4, value.size() - 5), u',');
        if (parts.size() != 3)
            return std::nullopt;
        int channels[3];
        for (std::size_t i = 0; i < 3; ++i) {
            const std::optional<int> channel = Number(parts[i]);
            if (!channel || *channel > 255)
                return std::nullopt;
            channels[i] = *channel;
        }
        return Rgb(channels[0], channels[1], channels[2]);
    }
    // These values have red in the low byte too, so they read backwards from the usual web
    // notation.
    static constexpr struct {
        std::u16string_view name;
        std::uint32_t colour;
    } kNames[] = {{u"black", 0x000000}, {u"white", 0xFFFFFF}, {u"red", 0x0000FF}, {u"green", 0x008000},
        {u"blue", 0xFF0000}, {u"yellow", 0x00FFFF}, {u"gray", 0x808080}, {u"grey", 0x808080}};
    for (const auto& named : kNames)
        if (SameLetters(value, named.name))
            return named.colour;
    return std::nullopt;
}

// A size in points; pixels count at 96 to the inch, as the dialog templates' points do.
std::optional<int> FontPoints(std::u16string_view value)
{
    if (value.size() > 2 && SameLetters(value.substr(value.size() - 2), u"pt"))
        return Number(value.substr(0, value.size() - 2));
    if (value.size() > 2 && SameLetters(value.substr(value.size() - 2), u"px")) {
        // Adding 48 rounds to the nearest point: 13px gives (936 + 48) / 96 = 10, where plain
        // division would give 9.
        if (const std::optional<int> pixels = Number(value.substr(0, value.size() - 2)))
            return (*pixels * 72 + 48) / 96;
    }
    return std::nullopt;
}

// A value that can't be read leaves the look as it was, so an earlier valid declaration still
// stands.
void Apply(StyleLook& look, std::u16string_view property, std::u16string_view value)
{
    if (SameLetters(property, u"background-color") || SameLetters(property, u"background")) {
        if (const auto colour = Colour(value))
            look.background = colour;
    } else if (SameLetters(property, u"color")) {
        if (const auto colour = Colour(value))
            look.text = colour;
    } else if (SameLetters(property, u"font-family")) {
        // Only the first family of the list is taken; the fallbacks after it are ignored. Quotes
        // are removed only as a matching pair.
        std::u16string_view family = Split(value, u',').front();
        if (family.size() >= 2 && (family.front() == u'"' || family.front() == u'\'') && family.back() == family.front())
            family = family.substr(1, family.size() - 2);
        if (!family.empty())
            look.fontFamily = family;
    } else if (SameLetters(property, u"font-size")) {
        // Zero and sizes above the limit are ignored, not clamped.
        if (const auto points = FontPoints(value);
            points && *points > 0 && *points <= CXTPSkinManager::kMaxFontPoints)
            look.fontPoints = *points;
    }
}

std::optional<StyledKind> KindOf(std::u16string_view selector)
{
    // The position in this list becomes the StyledKind, so the order must match that enumeration.
    // Unlike property names, selectors are compared with their case.
    static constexpr std::u16string_view kTypes[kStyledKinds]
        = {u"QDialog", u"QLabel", u"QLineEdit", u"QPushButton", u"QGroupBox"};
    for (std::size_t i = 0; i < kStyledKinds; ++i)
        if (selector == kTypes[i])
            return static_cast<StyledKind>(i);
    return std::nullopt;
}

} // namespace

std::optional<StyleLooks> ParseStyleSheet(std::u16string_view sheet)
{
    // Comments out first: they may hold braces.
    std::u16string text;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (sheet.substr(i, 2) == u"/*") {
            const std::size_t end = sheet.find(u"*/", i + 2);
            if (end == std::u16string_view::npos)
                return std::nullopt;
            // Stops on the closing slash; the loop's own increment then steps past it.
            i = end + 1;
            continue;
        }
        text += sheet[i];
    }
    // Each rule's declarations are split once, and applied once per kind it names, however many
    // selectors name it: a sheet of the largest size read stays a moment's work.
    struct Declaration {
        std::u16string_view property, value;
    };
    struct Rule {
        bool universal = false;
        std::array<bool, kStyledKinds> kinds {};
        std::vector<Declaration> declarations;
    };
    std::vector<Rule> rules;
    std::u16string_view rest = text;
    while (rest.find_first_not_of(u" \t\r\n\f") != std::u16string_view::npos) {
        const std::size_t open = rest.find(u'{');
        const std::size_t close = rest.find(u'}');
        // Each rule needs an opening brace and then a closing one, with no other opening brace
        // between them. Text left after the last rule fails here too.
        if (open == std::u16string_view::npos || close == std::u16string_view::npos || close < open
            || rest.substr(open + 1, close - open - 1).find(u'{') != std::u16string_view::npos)
            return std::nullopt;
        // The reference holds only until the next rule is added, which may move the vector's
        // storage.
        Rule& rule = rules.emplace_back();
        // Unknown selectors set nothing, so a rule naming only those stays in the list without
        // effect.
        for (const std::u16string_view selector : Split(rest.substr(0, open), u',')) {
            if (selector == u"*")
                rule.universal = true;
            else if (const std::optional<StyledKind> kind = KindOf(selector))
                rule.kinds[static_cast<std::size_t>(*kind)] = true;
        }
        for (const std::u16string_view declaration : Split(rest.substr(open + 1, close - open - 1), u';')) {
            // The first colon divides property from value. The empty part after a final semicolon
            // has none and is dropped.
            const std::size_t colon = declaration.find(u':');
            if (colon != std::u16string_view::npos)
                rule.declarations.push_back(
                    {Trim(declaration.substr(0, colon)), Trim(declaration.substr(colon + 1))});
        }
        rest.remove_prefix(close + 1);
    }
    // `*` first, whatever its place: a type selector is the more specific.
    StyleLooks looks;
    // For "QLabel{color:red} *{color:blue}" this pass makes every kind blue, and the next one
    // turns labels red again.
    for (const Rule& rule : rules) {
        if (rule.universal)
            for (StyleLook& look : looks)
                for (const Declaration& declaration : rule.declarations)
                    Apply(look, declaration.property, declaration.value);
    }
    // Within this pass the sheet's order decides: a later rule for the same kind overwrites the
    // properties it sets and leaves the others.
    for (const Rule& rule : rules) {
        for (std::size_t kind = 0; kind < kStyledKinds; ++kind)
            if (rule.kinds[kind])
                for (const Declaration& declaration : rule.declarations)
                    Apply(looks[kind], declaration.property, declaration.value);
    }
    return looks;
}
