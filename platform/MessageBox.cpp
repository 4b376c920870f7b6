#include "platform/MessageBox.h"

#include "base/Exception.h"
#include "platform/Backend.h"

#include <cstdio>
#include <new>

namespace {

AppBoxContext (*g_context)() = nullptr;

constexpr char16_t kInternalError[] = u"内部应用程序出错。";

// Where no box can be shown: the caption and the text on standard error, as UTF-8. Made
// a character at a time, since memory may be what ran out.
void WriteToStandardError(std::u16string_view caption, std::u16string_view text) noexcept
{
    const auto put = [](std::u16string_view units) {
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t c = units[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00
                && units[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            if (c < 0x80) {
                std::fputc(static_cast<int>(c), stderr);
            } else if (c < 0x800) {
                std::fputc(static_cast<int>(0xC0 | (c >> 6)), stderr);
                std::fputc(static_cast<int>(0x80 | (c & 0x3F)), stderr);
            } else if (c < 0x10000) {
                std::fputc(static_cast<int>(0xE0 | (c >> 12)), stderr);
                std::fputc(static_cast<int>(0x80 | ((c >> 6) & 0x3F)), stderr);
                std::fputc(static_cast<int>(0x80 | (c & 0x3F)), stderr);
            } else {
                std::fputc(static_cast<int>(0xF0 | (c >> 18)), stderr);
                std::fputc(static_cast<int>(0x80 | ((c >> 12) & 0x3F)), stderr);
                std::fputc(static_cast<int>(0x80 | ((c >> 6) & 0x3F)), stderr);
                std::fputc(static_cast<int>(0x80 | (c & 0x3F)), stderr);
            }
        }
    };
    if (!caption.empty()) {
        put(caption);
        std::fputs(": ", stderr);
    }
    put(text);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

void SetAppBoxContext(AppBoxContext (*source)())
{
    g_context = source;
}

int AppMessageBox(std::u16string_view text, UINT type)
{
    const UINT buttons = type & MB_TYPEMASK;
    if ((type & MB_ICONMASK) == 0 && (buttons == MB_OK || buttons == MB_OKCANCEL))
        type |= MB_ICONEXCLAMATION;
    const AppBoxContext context = g_context ? g_context() : AppBoxContext {};
    return backend::ShowMessageBox(context.owner, text, context.caption, type);
}

void MessageBeep(UINT type)
{
    backend::Beep(type);
}

// One rule for whatever the framework stops (a message handler, a dialog's initialisation, the data
// exchange, the start-up; ReportOutOfMemory too):
//  - CUserException: nothing, its raiser has told the user already;
//  - memory running out (CMemoryException, std::bad_alloc): the exception's text ("内存不足。"), the
//    exclamation icon, system-modal;
//  - another CException: its own text, or "内部应用程序出错。" when it has none; the stop icon;
//  - anything else: "内部应用程序出错。", the stop icon.
// The data exchange's boxes keep the look its contract gives them: the same texts, always with the
// exclamation icon and application-modal. The box is the application message box; where none can be
// shown (showing it fails, or no window system answers), the text goes to standard error.
void ReportEscapedException(const std::exception_ptr& escaped, FailureBox look) noexcept
{
    if (!escaped)
        return;
    bool memory = false;
    std::u16string own; // the exception's own text
    try {
        try {
            std::rethrow_exception(escaped);
        } catch (const CUserException&) {
            return;
        } catch (const CMemoryException&) {
            memory = true;
        } catch (const std::bad_alloc&) {
            memory = true;
        } catch (const CException& e) {
            own = e.GetErrorMessage();
        } catch (...) {
        }
    } catch (...) {
        memory = true; // its own text could not be made
    }
    UINT type = MB_ICONERROR;
    if (memory) {
        own = CMemoryException().GetErrorMessage(); // short enough to need no memory of its own
        type = MB_ICONEXCLAMATION | MB_SYSTEMMODAL;
    }
    if (look == FailureBox::Exchange)
        type = MB_ICONEXCLAMATION;
    const std::u16string_view text = own.empty() ? std::u16string_view(kInternalError) : own;
    int answer = 0;
    try {
        answer = AppMessageBox(text, type);
    } catch (...) {
    }
    if (answer == 0) {
        std::u16string caption;
        try {
            if (g_context)
                caption = g_context().caption;
        } catch (...) {
        }
        WriteToStandardError(caption, text);
    }
}
