// The framework's window system on Windows: the system's own dialog manager for the dialog
// windows, their modal loop, painting, icons and strings, through the wide-character functions, so
// that every text shows as it is under any ANSI code page. The framework's texts are UTF-8.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "framework/Backend.h"
#include "platform/FileSystem.h"
#include "platform/WideText.h"

namespace {

struct ModalState {
  bool ended = false;
  int result = 0;
};

std::map<HWND, ModalState>& ModalStates() {
  static std::map<HWND, ModalState> states;
  return states;
}

std::map<HDC, PAINTSTRUCT>& PaintStructs() {
  static std::map<HDC, PAINTSTRUCT> paints;
  return paints;
}

// Our dialogs' windows: the object that handles their messages, and the dialog class's own
// window procedure, which does the default handling.
struct Subclassed {
  CWnd* owner;
  WNDPROC original;
};

std::map<HWND, Subclassed>& Windows() {
  static std::map<HWND, Subclassed> windows;
  return windows;
}

CWnd* OwnerOf(HWND hWnd) {
  const auto found = Windows().find(hWnd);
  return found != Windows().end() ? found->second.owner : nullptr;
}

// As the framework centres dialogs that give no position of their own: in the primary monitor's
// work area, kept inside it.
void CenterInWorkArea(HWND hWnd) {
  if ((GetWindowLongW(hWnd, GWL_STYLE) & DS_ABSALIGN) != 0) return;
  RECT area;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return;
  RECT window;
  GetWindowRect(hWnd, &window);
  const POINT at =
      AfxCenteredPosition(area, window.right - window.left, window.bottom - window.top);
  SetWindowPos(hWnd, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every message of our dialogs goes through the framework's WindowProc, and from there through
// the message maps or to the dialog class's own procedure.
LRESULT CALLBACK SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = Windows().find(hWnd);
  if (found == Windows().end()) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  const Subclassed window = found->second;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window.original));
    Windows().erase(found);
    return CallWindowProcW(window.original, hWnd, message, wParam, lParam);
  }
  return window.owner->WindowProc(message, wParam, lParam);
}

// The dialog procedure leaves everything to the dialog manager's defaults, but for taking the
// window over as it is initialised.
INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* dialog = reinterpret_cast<CDialog*>(lParam);
  const auto original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
  Windows()[hWnd] = Subclassed{dialog, original};
  dialog->m_hWnd = hWnd;
  const LRESULT focusDefault = dialog->WindowProc(WM_INITDIALOG, wParam, 0);
  CenterInWorkArea(hWnd);
  return focusDefault;
}

bool IsHelpKey(const MSG& msg) {
  return msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && GetKeyState(VK_SHIFT) >= 0 &&
         GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

}  // namespace

namespace afxbackend {

std::string HelpFilePath(const std::string& exePath) {
  // The executable's path with its extension, if its file name has one, replaced by ".HLP".
  const std::size_t slash = exePath.find_last_of("/\\");
  const std::size_t dot = exePath.rfind('.');
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? exePath.substr(0, dot) : exePath) + ".HLP";
}

bool Initialize(int&, char**) {
  // The manifest asks for common controls 6: on XP their dialogs fail unless comctl32 is loaded.
  InitCommonControls();
  return true;
}

HWND CreateDialogWindow(CDialog* dialog, UINT templateId, CWnd* parent, std::string& error) {
  const HWND hWnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId),
                                       parent != nullptr ? parent->m_hWnd : nullptr, DialogProc,
                                       reinterpret_cast<LPARAM>(dialog));
  if (hWnd == nullptr) {
    error = platform::ErrorText(static_cast<int>(GetLastError()));
    return nullptr;
  }
  ModalStates()[hWnd] = ModalState{};
  return hWnd;
}

INT_PTR RunModal(HWND hWnd) {
  ShowWindow(hWnd, SW_SHOWNORMAL);
  ModalState& state = ModalStates()[hWnd];
  MSG msg;
  while (!state.ended) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: pass it on to the loop outside, as the dialog manager does
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) return -1;
    if (IsHelpKey(msg) && (msg.hwnd == hWnd || IsChild(hWnd, msg.hwnd))) {
      AfxSendHelpCommand(OwnerOf(hWnd));
      continue;
    }
    if (!IsDialogMessageW(hWnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return state.ended ? state.result : IDCANCEL;
}

void EndModal(HWND hWnd, int result) {
  ModalState& state = ModalStates()[hWnd];
  state.ended = true;
  state.result = result;
  // Hidden at once, before the caller goes on with its work.
  ShowWindow(hWnd, SW_HIDE);
}

void DestroyWindow(HWND hWnd) {
  ::DestroyWindow(hWnd);
  ModalStates().erase(hWnd);
}

bool IsIconic(HWND hWnd) { return ::IsIconic(hWnd) != 0; }

RECT ClientRect(HWND hWnd) {
  RECT rect{0, 0, 0, 0};
  GetClientRect(hWnd, &rect);
  return rect;
}

HICON SetIcon(HWND hWnd, HICON hIcon, bool big) {
  return reinterpret_cast<HICON>(
      SendMessageW(hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON GetIcon(HWND hWnd, bool big) {
  return reinterpret_cast<HICON>(SendMessageW(hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
}

std::vector<CWnd*> FocusChain() {
  std::vector<CWnd*> chain;
  for (HWND hWnd = GetFocus(); hWnd != nullptr; hWnd = GetParent(hWnd)) {
    if (CWnd* owner = OwnerOf(hWnd)) chain.push_back(owner);
  }
  return chain;
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = Windows().find(hWnd);
  if (found == Windows().end()) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  return CallWindowProcW(found->second.original, hWnd, message, wParam, lParam);
}

HDC BeginPaint(HWND hWnd) {
  PAINTSTRUCT paint;
  const HDC hDC = ::BeginPaint(hWnd, &paint);
  if (hDC != nullptr) PaintStructs()[hDC] = paint;
  return hDC;
}

void EndPaint(HWND hWnd, HDC hDC) {
  const auto found = PaintStructs().find(hDC);
  if (found == PaintStructs().end()) return;
  ::EndPaint(hWnd, &found->second);
  PaintStructs().erase(found);
}

HICON LoadIcon(UINT id) { return ::LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)); }

bool LoadString(UINT id, std::string& text) {
  wchar_t buffer[4096];
  const int length = ::LoadStringW(GetModuleHandleW(nullptr), id, buffer, 4096);
  text = platform::ToUtf8(
      std::wstring_view(buffer, length > 0 ? static_cast<std::size_t>(length) : 0));
  return length > 0;
}

bool WinHelp(HWND owner, const std::string& helpFile, UINT command, DWORD_PTR data) {
  return ::WinHelpW(owner, platform::ToUtf16(helpFile).c_str(), command, data) != FALSE;
}

}  // namespace afxbackend
