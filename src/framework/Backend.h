#pragma once

// What the framework needs from the window system: one implementation per system, chosen by the
// build (qt/ on Linux). Only the framework's own sources include this.

#include <string>
#include <utility>
#include <vector>

#include "framework/afxwin.h"

namespace afxbackend {

/// Where the help of the executable at `exePath` lies: its WinHelp file on Windows, the guide a
/// desktop's browser reads elsewhere.
std::string HelpFilePath(const std::string& exePath);
/// Starts the window system for this process, under the application's id where it has one. The
/// program's arguments are the application's, never the window system's options.
bool Initialize(int& argc, char** argv);
/// Builds the window of `dialog` from its template resource, as the dialog manager does: sets
/// `dialog->m_hWnd`, sends it WM_INITDIALOG (focusing the first tab stop when that returns
/// nonzero), and centres it in the primary screen's work area, all before it is shown. Returns
/// nullptr with `error` when it cannot.
HWND CreateDialogWindow(CDialog* dialog, UINT templateId, CWnd* parent, std::string& error);
/// Shows the dialog and runs its modal loop until EndModal; returns the result given there.
INT_PTR RunModal(HWND hWnd);
void EndModal(HWND hWnd, int result);
void DestroyWindow(HWND hWnd);

bool IsIconic(HWND hWnd);
RECT ClientRect(HWND hWnd);
HICON SetIcon(HWND hWnd, HICON hIcon, bool big);
HICON GetIcon(HWND hWnd, bool big);
/// The windows of ours on the way from the keyboard focus up to its top-level window.
std::vector<CWnd*> FocusChain();
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

HDC BeginPaint(HWND hWnd);
void EndPaint(HWND hWnd, HDC hDC);
/// Icon resource `id` at the standard icon size; the backend keeps it for the life of the process.
HICON LoadIcon(UINT id);
/// String resource `id`, in UTF-8.
bool LoadString(UINT id, std::string& text);

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
/// The box of a summary and its details that AfxMessageBoxWithDetails shows where a plain
/// message box would not fit; `type` gives its icon.
int DetailsBox(HWND owner, const std::string& summary, const std::string& details,
               const std::string& caption, UINT type);
/// Starts the help engine on `helpFile`: WinHelp on Windows, the desktop's opener elsewhere.
bool WinHelp(HWND owner, const std::string& helpFile, UINT command, DWORD_PTR data);
/// The system's folder chooser, opened in `start` and titled `title` (the system's own title when
/// empty); true with the folder's path in `chosen` once one was chosen.
bool ChooseFolder(HWND owner, const std::string& start, const std::string& title,
                  std::string& chosen);

/// The system's dialog that asks where to save a file, opened in `folder` (the user's documents
/// folder where empty) with `name` filled in; `filters` are pairs of a description and its
/// patterns ("*.prg", several between ';'), and `extension` is added to a name typed without one.
/// It asks before an existing file is taken. True with the file's path in `chosen` once one was
/// chosen.
bool ChooseSaveFile(HWND owner, const std::string& folder, const std::string& name,
                    const std::string& extension,
                    const std::vector<std::pair<std::string, std::string>>& filters,
                    std::string& chosen);

/// The window CProgressWindow shows: `title` in its caption, a line of text, and a button labelled
/// `cancelLabel`; made hidden, and nullptr where it cannot be made.
ProgressWindow* CreateProgressWindow(const std::string& title, const std::string& cancelLabel);
/// Shows the window with `text`, and handles the input that waits for it and for the program's
/// other windows; false once the user cancelled.
bool ShowProgress(ProgressWindow* window, const std::string& text);
void DestroyProgressWindow(ProgressWindow* window);

}  // namespace afxbackend
