// The Win32 backend's progress window: a dialog of the system's dialog manager with a line of
// text and a Cancel button, kept responsive by the task's own steps.

#include <windows.h>

#include <string>

#include "framework/Backend.h"
#include "framework/win32/DialogTemplateWriter.h"
#include "platform/WideText.h"

namespace afxbackend {

// A dialog of the system's own dialog manager, from a template made here: its font, Esc and the
// close box are the system's, as in every other dialog.
struct ProgressWindow {
  HWND hWnd = nullptr;
  bool cancelled = false;
};

namespace {

constexpr int kProgressTextId = 1001;

INT_PTR CALLBACK ProgressProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    return TRUE;
  }
  // The close box and Esc come as IDCANCEL too.
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    auto* window = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (window != nullptr) window->cancelled = true;
    ShowWindow(hWnd, SW_HIDE);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

ProgressWindow* CreateProgressWindow(const std::string& title, const std::string& cancelLabel) {
  afxwin32::TemplateWriter writer;
  writer.Long(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
  writer.Long(0);
  writer.Word(2);
  for (const int value : {0, 0, 220, 50}) writer.Word(static_cast<WORD>(value));
  writer.Word(0);
  writer.Word(0);
  writer.Text(platform::ToUtf16(title));
  writer.Word(9);
  writer.Text(L"MS Shell Dlg");
  writer.Item(SS_LEFT, 7, 7, 206, 16, kProgressTextId, 0x0082, L"");
  writer.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 163, 29, 50, 14, IDCANCEL, 0x0080,
              platform::ToUtf16(cancelLabel));
  auto* window = new ProgressWindow;
  window->hWnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), writer.Template(), nullptr,
                                            ProgressProc, reinterpret_cast<LPARAM>(window));
  if (window->hWnd == nullptr) {
    delete window;
    return nullptr;
  }
  return window;
}

bool ShowProgress(ProgressWindow* window, const std::string& text) {
  if (window->cancelled) return false;
  SetDlgItemTextW(window->hWnd, kProgressTextId, platform::ToUtf16(text).c_str());
  if (!IsWindowVisible(window->hWnd)) {
    ShowWindow(window->hWnd, SW_SHOWNORMAL);
    SetForegroundWindow(window->hWnd);
  }
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: put back for the loop it ends.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessageW(window->hWnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return !window->cancelled;
}

void DestroyProgressWindow(ProgressWindow* window) {
  ::DestroyWindow(window->hWnd);
  delete window;
}

}  // namespace afxbackend
