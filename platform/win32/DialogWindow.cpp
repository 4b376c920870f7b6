// The Win32 backend's dialog window: the window class and what platform/Backend.h declares of the
// window once made, on the system half in NativeDialog.h (Win32.h says why there are two halves);
// WindowFromTemplate.cpp makes it, ModalRun.cpp runs it, Controls.cpp reaches its controls, as in
// platform/qt/. No system header here.

#include "platform/win32/DialogWindow.h"

#include "platform/Backend.h"
#include "platform/Dialog.h"
#include "platform/SystemMenu.h"
#include "platform/win32/IconHandle.h"
#include "platform/win32/NativeDialog.h"

#include <new>
#include <vector>

static_assert(win32::kShift == MK_SHIFT && win32::kControl == MK_CONTROL && win32::kAlt == MK_ALT);

DialogWindow::~DialogWindow()
{
    win32::DestroyDialog(m_window);
}

std::intptr_t DialogWindow::Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    const LRESULT result = m_dialog.SendMessage(message, wParam, lParam);
    // The system wants the drag icon as one of its own.
    if (message == WM_QUERYDRAGICON) {
        const auto icon = reinterpret_cast<HICON>(result);
        return reinterpret_cast<std::intptr_t>(icon ? icon->big : nullptr);
    }
    return result;
}

bool DialogWindow::FilterKey(unsigned message, std::uintptr_t key, std::intptr_t lParam, unsigned keyState)
{
    // Called from the modal loop, which must go on (and give the owner back) whatever happens:
    // a key the filter could not take goes on to the system's dialog keys.
    try {
        return m_dialog.FilterDialogMessage(Message {message, key, lParam, keyState});
    } catch (const std::bad_alloc&) {
        m_dialog.ReportOutOfMemory();
    } catch (...) {
    }
    return false;
}

std::vector<win32::WindowSink::MenuItem> DialogWindow::ExtraMenuItems()
{
    std::vector<MenuItem> items;
    const CSystemMenu* menu = m_dialog.GetSystemMenu();
    if (menu == nullptr)
        return items;
    // The system's menu has the standard items already; only the dialog's own are added. Out
    // of memory, the window still shows, with the system's items alone.
    try {
        const std::size_t standard = CSystemMenu().Items().size();
        const auto& all = menu->Items();
        for (std::size_t i = standard; i < all.size(); ++i)
            items.push_back({all[i].flags, all[i].id, all[i].text});
    } catch (const std::bad_alloc&) {
        m_dialog.ReportOutOfMemory();
        items.clear();
    }
    return items;
}

void backend::DestroyDialogWindow(DialogWindow* window)
{
    delete window;
}

HWND backend::WindowHandle(const DialogWindow& window)
{
    return Framework(window.m_window);
}

void backend::PlaceDialogWindow(DialogWindow& window)
{
    win32::CentreDialog(window.m_window);
}

void backend::ShowDialogWindow(DialogWindow& window)
{
    win32::ShowDialog(window.m_window);
}

bool backend::IsMinimised(const DialogWindow& window)
{
    return win32::IsMinimised(window.m_window);
}

// The system commands below are the system's own: inside the dialog's handling of one, it is handed
// back to the system; from anywhere else, the window is sent it.

void backend::Minimise(DialogWindow& window)
{
    if (!win32::DeferToSystem(window.m_window, WM_SYSCOMMAND))
        win32::ShowState(window.m_window, true);
}

void backend::Restore(DialogWindow& window)
{
    if (!win32::DeferToSystem(window.m_window, WM_SYSCOMMAND))
        win32::ShowState(window.m_window, false);
}

void backend::OpenSystemMenu(DialogWindow& window)
{
    if (!win32::DeferToSystem(window.m_window, WM_SYSCOMMAND))
        win32::SendSystemCommand(window.m_window, SC_KEYMENU, static_cast<std::intptr_t>(VK_SPACE));
}

void backend::BeginKeyboardMove(DialogWindow& window)
{
    if (!win32::DeferToSystem(window.m_window, WM_SYSCOMMAND))
        win32::SendSystemCommand(window.m_window, SC_MOVE, 0);
}

void backend::PaintDefault(DialogWindow& window)
{
    win32::DeferToSystem(window.m_window, WM_PAINT);
}

void backend::SetWindowIcon(DialogWindow& window, HICON icon)
{
    win32::SetIcon(window.m_window, icon ? icon->big : nullptr, icon ? icon->small : nullptr);
}

ClientRect backend::ClientSize(const DialogWindow& window)
{
    ClientRect size;
    win32::ClientSize(window.m_window, size.width, size.height);
    return size;
}
