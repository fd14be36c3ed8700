#pragma once

// What the framework needs from the window system: one implementation per system, chosen by the
// build (qt/ on Linux). Only the framework's own sources include this.

#include <string>
#include <vector>

#include "framework/afxwin.h"

namespace afxbackend {

/// Starts the window system for this process.
bool Initialize(int& argc, char** argv);
/// The running executable's full path.
std::string ExecutablePath(const char* argv0);

/// Builds the window of `dialog` from its template resource, hidden; nullptr with `error` when it
/// cannot.
HWND CreateDialogWindow(CDialog* dialog, UINT templateId, CWnd* parent, std::string& error);
/// Moves the window to the centre of the primary screen's work area, kept inside it.
void CenterInWorkArea(HWND hWnd);
void FocusFirstTabStop(HWND hWnd);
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
bool DrawIcon(HDC hDC, int x, int y, HICON hIcon);
/// Icon resource `id` at the standard icon size; the backend keeps it for the life of the process.
HICON LoadIcon(UINT id);
/// String resource `id` in the system's ANSI encoding.
bool LoadString(UINT id, std::string& text);
int SystemMetric(int index);

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
/// Starts the help engine on `helpFile`; false when it cannot.
bool StartHelp(HWND hWnd, const std::string& helpFile, UINT command, DWORD_PTR data);

}  // namespace afxbackend
