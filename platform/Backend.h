#pragma once
// What the framework needs from a backend, and all it may ask of one. Declared here by the
// framework and defined once per system by the backend linked into the program (platform/qt/ on
// Linux; a Win32 backend beside it on Windows). The framework includes no backend header and no
// toolkit header; a backend calls back only through the framework's public operations: CDialog's
// SendMessage, FilterDialogMessage, GetTemplate, GetSystemMenu and HasEnded, CWinApp's CallAppStart
// and GetTitle, CXTHyperLink's Follow.
//
// A dialog's window, a link and a painter are the backend's own types, opaque here: each backend
// defines them around what its system has (a QDialog; an HWND from an in-memory dialog template).
// Controls are addressed by their template id, as the host's dialog services address them. The
// system's own code never includes this header: it goes through CDialog and the other framework
// classes.

#include "platform/DialogUnits.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CDialog;
class CWinApp;
class CXTHyperLink;

// A dialog's window with the controls of its template, made by CreateDialogWindow.
class DialogWindow;
// A static control made a web link, made by MakeLink.
class LinkControl;
// Painting inside one paint message of one window, made by BeginDialogPaint.
class DialogPainter;

namespace backend {

// --- The application ------------------------------------------------------------------------------

// Starts the toolkit for the process (whose executable is `programName`, argv[0], possibly null;
// nothing else of the command line is read), calls app.CallAppStart() once and returns the exit
// status that gives. Before that, a process that cannot open any window says so (with
// app.GetTitle()) and returns non-zero.
int RunApplication(CWinApp& app, char* programName);

// Full path of the running executable as the system names it (Linux's has its symbolic links
// resolved; Windows' is the path the program was started by); empty when the system cannot tell.
std::u16string ModuleFileName();
// INVALID_FILE_ATTRIBUTES when no entry of that path exists (a dangling link included), else
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL.
std::uint32_t FileAttributes(const std::u16string& path);
// Opens a help file with the system's viewer; false when it cannot be opened.
bool OpenHelpFile(const std::u16string& path);

// Applies a style file to every window of the process, from now on. False, with nothing changed
// and nothing said, when the file cannot be used (one larger than
// CXTPSkinManager::kMaxStyleFileBytes among them). The skin manager's LoadSkin
// (platform/SkinManager.h) is its one caller.
bool LoadStyleFile(const std::u16string& path);

// --- Dialog windows -------------------------------------------------------------------------------

// Builds the window of `dialog` from dialog.GetTemplate(), with its controls, owned by `owner`
// (null: unowned), hidden and not yet placed. Clicks on its push buttons and key presses reach the
// dialog through its public operations. Null when the window cannot be made.
DialogWindow* CreateDialogWindow(CDialog& dialog, HWND owner);
// Hides and destroys a window made by CreateDialogWindow (null: nothing).
void DestroyDialogWindow(DialogWindow* window);
[[nodiscard]] HWND WindowHandle(const DialogWindow& window);
// The window a box without an owner of its own is owned by: the one open modally now (the last
// active pop-up), else `mainWindow` (possibly null).
[[nodiscard]] HWND ActivePopup(HWND mainWindow);

// Centres the window over its owner when the owner is shown normally, else in the work area of its
// monitor, kept inside that work area; where the system places windows itself, nothing.
void PlaceDialogWindow(DialogWindow& window);
void ShowDialogWindow(DialogWindow& window);
// Shows the window and runs a modal loop (disabling the owner) until EndModalRun. Returns the code
// given to EndModalRun, or -1 when the loop was left without it (the application quit).
int RunModal(DialogWindow& window);
void EndModalRun(DialogWindow& window, int code);

[[nodiscard]] bool IsMinimised(const DialogWindow& window);
void Minimise(DialogWindow& window);
void Restore(DialogWindow& window);
// The dialog's own system menu (CDialog::GetSystemMenu) at the window's top left corner, as
// Alt+Space opens it; returns when it closes. A chosen item comes back as WM_SYSCOMMAND.
void OpenSystemMenu(DialogWindow& window);
// The system menu's Move from the keyboard; nothing where the system places windows itself.
void BeginKeyboardMove(DialogWindow& window);
// The system's own painting of the window, inside its paint message.
void PaintDefault(DialogWindow& window);
void SetWindowIcon(DialogWindow& window, HICON icon);
// The client area's size in pixels (below a title bar the program draws itself, where it does).
[[nodiscard]] ClientRect ClientSize(const DialogWindow& window);

// --- Controls, by template id ---------------------------------------------------------------------

enum class ControlClass { None, Edit, Static, PushButton, GroupBox };

[[nodiscard]] ControlClass ClassOf(const DialogWindow& window, int id);
// The id of the control of this window that has the keyboard focus, or 0.
[[nodiscard]] int FocusedControl(const DialogWindow& window);
[[nodiscard]] std::u16string ControlText(const DialogWindow& window, int id);
// A static that shows a value counts every write as a new result, one that repeats the last too.
void SetControlText(DialogWindow& window, int id, std::u16string_view text);
// Gives the control the focus, with the whole text selected in an edit box.
void FocusControl(DialogWindow& window, int id);
void ClickControl(DialogWindow& window, int id);

// --- Links ----------------------------------------------------------------------------------------

struct LinkLook {
    std::u16string url; // shown as the link's tooltip, and to a screen reader
    bool underline;
    bool visited;
    COLORREF normal, visitedColour, hover; // 0x00BBGGRR; hover while the pointer is over the text
};

// Makes the static `id` a link: a click on its text calls link.Follow(). Null when the window has
// no static of that id.
LinkControl* MakeLink(DialogWindow& window, int id, CXTHyperLink& link);
void DestroyLink(LinkControl* control);
// False once the static is gone; IsLinkShown also while its window is hidden.
[[nodiscard]] bool LinkExists(const LinkControl& control);
[[nodiscard]] bool IsLinkShown(const LinkControl& control);
void SetLinkLook(LinkControl& control, const LinkLook& look);

// The shell's "open" of a web address. `done` gets one result, the shell's way: above 32 for
// success, else one of the shell's failure results (FailureText's codes). A failure to start may
// be given from inside this call; every other result later, from the event loop (where the
// shell answers at once, as Windows' does, from inside this call too).
void OpenUrl(std::u16string_view url, std::function<void(std::intptr_t)> done);

// --- Message boxes and sound ----------------------------------------------------------------------

// A message box owned by `owner` (null: none), which stays disabled while it is open, with the
// caption and type (MB_* buttons and icon) given. Returns IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
void Beep(UINT type);

// --- Icons and painting ---------------------------------------------------------------------------

// The icon group `resourceId` of the program's resources, or null. Loaded once, never destroyed.
[[nodiscard]] HICON LoadIconResource(int resourceId);
// Null when the window cannot be painted on now.
DialogPainter* BeginDialogPaint(DialogWindow& window);
void EndDialogPaint(DialogPainter* painter);
void DrawIconAt(DialogPainter& painter, int x, int y, HICON icon);
// Fills the whole window with its background, as the erase message does.
void EraseBackground(DialogPainter& painter);

} // namespace backend
