#pragma once
// CXTHyperLink: turns a static text of a dialog into a web link. The text stays the static's own;
// a click on it hands the target to the desktop's opener, whose own result decides whether the link
// counts as visited or a warning is shown. Colours are 0x00BBGGRR values.

#include "platform/WinTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CDialog;
class ExchangeContext;

// The shell's "open": returns a result above 32 on success, or one of the shell's failure results.
using UrlOpener = std::function<std::intptr_t(std::u16string_view url)>;

class CXTHyperLink {
public:
    CXTHyperLink();
    ~CXTHyperLink();
    CXTHyperLink(const CXTHyperLink&) = delete;
    CXTHyperLink& operator=(const CXTHyperLink&) = delete;

    // Takes over the dialog's static `id`: keeps its text, takes the text as provisional target and
    // tooltip, and makes the static report clicks.
    void Attach(CDialog& dialog, int id);
    [[nodiscard]] bool IsAttached() const;

    void SetURL(std::u16string_view url);
    void SetUnderline(bool underline);
    void SetColors(COLORREF normal, COLORREF visited, COLORREF hover);

    [[nodiscard]] std::u16string GetURL() const;
    [[nodiscard]] bool IsVisited() const;

    // Replaces how every link opens its target (tests); null restores the desktop's opener.
    static void SetOpener(UrlOpener opener);

    // Opens the target, as a click on the link's text does; the opener's result decides.
    void Follow();

private:
    struct State;
    void Redraw();
    void Conclude(std::intptr_t result);

    // Shared with the opener's pending result, which is dropped once the link is gone or attached
    // anew.
    std::shared_ptr<State> m_state;
};

// The exchange step that attaches a link to its static; both directions, once.
void ExchangeControl(ExchangeContext& context, int id, CXTHyperLink& link);
