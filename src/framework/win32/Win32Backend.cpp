// The framework's window system on Windows: the system's own dialog manager, resources and
// message boxes, through the wide-character functions, so that every text shows as it is under
// any ANSI code page. The framework's texts are UTF-8.

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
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

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  const HWND parent = owner != nullptr && IsWindowVisible(owner) ? owner : nullptr;
  return ::MessageBoxW(parent, platform::ToUtf16(text).c_str(), platform::ToUtf16(caption).c_str(),
                       type | MB_SETFOREGROUND);
}

bool WinHelp(HWND owner, const std::string& helpFile, UINT command, DWORD_PTR data) {
  return ::WinHelpW(owner, platform::ToUtf16(helpFile).c_str(), command, data) != FALSE;
}

namespace {

int CALLBACK OpenInStartFolder(HWND window, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start != 0) {
    SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
  }
  return 0;
}

}  // namespace

bool ChooseFolder(HWND owner, const std::string& start, const std::string& title,
                  std::string& chosen) {
  // The shell's folder browser, which every Windows from XP on has.
  const std::wstring wideTitle = platform::ToUtf16(title);
  const std::wstring wideStart = platform::ToUtf16(start);
  BROWSEINFOW info{};
  info.hwndOwner = owner != nullptr && IsWindowVisible(owner) ? owner : nullptr;
  info.lpszTitle = wideTitle.empty() ? nullptr : wideTitle.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = OpenInStartFolder;
  info.lParam = wideStart.empty() ? 0 : reinterpret_cast<LPARAM>(wideStart.c_str());
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  LPITEMIDLIST item = SHBrowseForFolderW(&info);
  wchar_t path[MAX_PATH];
  const bool found = item != nullptr && SHGetPathFromIDListW(item, path) != FALSE;
  if (item != nullptr) CoTaskMemFree(item);
  if (SUCCEEDED(com)) CoUninitialize();
  if (found) chosen = platform::ToUtf8(path);
  return found;
}

bool ChooseSaveFile(HWND owner, const std::string& folder, const std::string& name,
                    const std::string& extension,
                    const std::vector<std::pair<std::string, std::string>>& filters,
                    std::string& chosen) {
  // The common save dialog, as every Windows from XP on has it.
  std::wstring start = platform::ToUtf16(folder);
  if (start.empty()) {
    wchar_t documents[MAX_PATH];
    if (SUCCEEDED(
            SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents))) {
      start = documents;
    }
  }
  std::wstring filter;  // description, patterns, each ended by a zero, and one more zero
  for (const auto& [description, patterns] : filters) {
    filter += platform::ToUtf16(description) + L'\0' + platform::ToUtf16(patterns) + L'\0';
  }
  filter += L'\0';
  const std::wstring wideExtension = platform::ToUtf16(extension);
  std::wstring file = platform::ToUtf16(name);
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner != nullptr && IsWindowVisible(owner) ? owner : nullptr;
  dialog.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  dialog.lpstrDefExt = wideExtension.empty() ? nullptr : wideExtension.c_str();
  // The working directory is the drawings' folder, which the generation reads: the dialog must
  // leave it where it is.
  dialog.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return false;
  chosen = platform::ToUtf8(file.c_str());
  return !chosen.empty();
}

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

class TemplateWriter {
 public:
  void Word(unsigned value) { m_words.push_back(static_cast<WORD>(value)); }
  void Long(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::wstring& text) {
    for (const wchar_t c : text) Word(c);
    Word(0);
  }
  void Align() {
    if (m_words.size() % 2 != 0) Word(0);
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom,
            const std::wstring& text) {
    Align();
    Long(style | WS_CHILD | WS_VISIBLE);
    Long(0);
    for (const short value : {x, y, cx, cy}) Word(static_cast<WORD>(value));
    Word(id);
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0);
  }
  const DLGTEMPLATE* Template() const {
    return reinterpret_cast<const DLGTEMPLATE*>(m_words.data());
  }

 private:
  std::vector<WORD> m_words;
};

}  // namespace

ProgressWindow* CreateProgressWindow(const std::string& title, const std::string& cancelLabel) {
  TemplateWriter writer;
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

namespace {

constexpr int kDetailsIconId = 1101;
constexpr int kDetailsSummaryId = 1102;
constexpr int kDetailsTextId = 1103;

struct DetailsBoxTexts {
  std::wstring summary;
  std::wstring details;
  UINT type;
};

RECT WorkAreaOf(HWND hWnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTOPRIMARY), &info)) return info.rcWork;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// Measured in the dialog's own font, for the work area of the monitor it opens on.
void LayOutDetailsBox(HWND box, const DetailsBoxTexts& texts) {
  RECT window;
  RECT client;
  GetWindowRect(box, &window);
  GetClientRect(box, &client);
  RECT units{7, 50, 320, 14};  // margin, button width, text width, button height
  MapDialogRect(box, &units);
  const HDC dc = GetDC(box);
  const HGDIOBJ font =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  TEXTMETRICW text{};
  GetTextMetricsW(dc, &text);
  const auto height = [dc](const std::wstring& what, LONG width, UINT flags) {
    RECT r{0, 0, std::max<LONG>(1, width), 0};
    DrawTextW(dc, what.c_str(), static_cast<int>(what.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | flags);
    return r.bottom;
  };
  // The edit's border, its own margins, and its scroll bar.
  const LONG around = 2 * GetSystemMetrics(SM_CYEDGE) + 4;
  const LONG scrollBar = GetSystemMetrics(SM_CXVSCROLL);
  const LONG line = text.tmHeight + text.tmExternalLeading;
  AfxDetailsBoxMetrics m;
  m.frameWidth = (window.right - window.left) - client.right;
  m.frameHeight = (window.bottom - window.top) - client.bottom;
  m.margin = units.left;
  m.iconSize = GetSystemMetrics(SM_CXICON);
  m.textWidth = units.right;
  m.buttonWidth = units.top;
  m.buttonHeight = units.bottom;
  m.leastDetailsHeight = 3 * line + around;
  m.mostDetailsHeight = 24 * line + around;
  m.summaryHeight = [&](LONG width) { return height(texts.summary, width, 0); };
  m.detailsHeight = [&](LONG width) {
    return height(texts.details, width - around - scrollBar, DT_EDITCONTROL) + around;
  };
  const AfxDetailsBoxLayout layout = AfxLayOutDetailsBox(WorkAreaOf(box), m);
  SelectObject(dc, font);
  ReleaseDC(box, dc);
  const auto place = [box](int id, const RECT& r) {
    SetWindowPos(GetDlgItem(box, id), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(kDetailsIconId, layout.icon);
  place(kDetailsSummaryId, layout.summary);
  place(kDetailsTextId, layout.details);
  place(IDOK, layout.button);
  SetWindowPos(box, nullptr, layout.window.left, layout.window.top,
               layout.window.right - layout.window.left, layout.window.bottom - layout.window.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DetailsBoxProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* texts = reinterpret_cast<const DetailsBoxTexts*>(lParam);
    // The system's icons by their numbers: IDI_WARNING, IDI_ERROR, IDI_INFORMATION.
    WORD icon = 32515;
    if ((texts->type & 0xF0) == MB_ICONERROR) icon = 32513;
    if ((texts->type & 0xF0) == MB_ICONINFORMATION) icon = 32516;
    SendDlgItemMessageW(hWnd, kDetailsIconId, STM_SETICON,
                        reinterpret_cast<WPARAM>(::LoadIconW(nullptr, MAKEINTRESOURCEW(icon))), 0);
    SetDlgItemTextW(hWnd, kDetailsSummaryId, texts->summary.c_str());
    // No limit but memory: the lists are long by nature.
    SendDlgItemMessageW(hWnd, kDetailsTextId, EM_SETLIMITTEXT, 0, 0);
    SetDlgItemTextW(hWnd, kDetailsTextId, texts->details.c_str());
    LayOutDetailsBox(hWnd, *texts);
    SetForegroundWindow(hWnd);
    // OK has the focus, as in a message box; Tab goes to the text.
    SetFocus(GetDlgItem(hWnd, IDOK));
    return FALSE;
  }
  // Esc and the close box come as IDCANCEL: with one button, all of them close the box.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(hWnd, IDOK);
    return TRUE;
  }
  return FALSE;
}

// The line breaks an edit control shows.
std::wstring WithCarriageReturns(const std::wstring& text) {
  std::wstring lines;
  for (const wchar_t c : text) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

// The OK button's text in a dialog template of the DLGTEMPLATE kind, `words` long; empty where
// there is none.
std::wstring OkInTemplate(const WORD* words, std::size_t count) {
  std::size_t at = 0;
  bool inside = true;
  const auto take = [&](std::size_t n) {
    inside = inside && at + n <= count;
    const std::size_t was = at;
    at = inside ? at + n : count;
    return was;
  };
  const auto text = [&] {
    std::wstring found;
    while (inside && take(1) < count && words[at - 1] != 0)
      found += static_cast<wchar_t>(words[at - 1]);
    return found;
  };
  // A name or, after 0xFFFF, a number.
  const auto nameOrNumber = [&] {
    if (at < count && words[at] == 0xFFFF) {
      take(2);
      return std::wstring();
    }
    return text();
  };
  if (count >= 2 && words[0] == 1 && words[1] == 0xFFFF) return {};  // the extended kind
  take(2);                                                           // style
  const DWORD style = count >= 2 ? MAKELONG(words[0], words[1]) : 0;
  take(2);  // extended style
  const std::size_t items = count > at ? words[take(1)] : 0;
  take(4);         // x, y, cx, cy
  nameOrNumber();  // menu
  nameOrNumber();  // class
  text();          // title
  if ((style & DS_SETFONT) != 0) {
    take(1);
    text();
  }
  for (std::size_t i = 0; i < items && inside; ++i) {
    if (at % 2 != 0) take(1);  // each item on a DWORD boundary
    take(8);                   // style, extended style, x, y, cx, cy
    const std::size_t id = take(1);
    const bool ok = inside && words[id] == IDOK;
    nameOrNumber();  // class
    const std::wstring title = nameOrNumber();
    const std::size_t extra = inside && at < count ? words[take(1)] : 0;
    take((extra + 1) / 2);
    if (ok && inside) return title;
  }
  return {};
}

// The system's own word for OK, as its message boxes have it: Windows keeps it as string 800 of
// user32, which message boxes take it from; Wine in the OK button of its message box's template.
std::wstring OkText() {
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  wchar_t text[64];
  const int length = ::LoadStringW(user32, 800, text, 64);
  if (length > 0) return std::wstring(text, static_cast<std::size_t>(length));
  if (const HRSRC found = FindResourceW(user32, L"MSGBOX", MAKEINTRESOURCEW(5))) {  // RT_DIALOG
    const HGLOBAL loaded = LoadResource(user32, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes != nullptr) {
      std::wstring ok =
          OkInTemplate(static_cast<const WORD*>(bytes), SizeofResource(user32, found) / 2);
      if (!ok.empty()) return ok;
    }
  }
  return L"OK";
}

}  // namespace

int DetailsBox(HWND owner, const std::string& summary, const std::string& details,
               const std::string& caption, UINT type) {
  // A message box cannot scroll: a dialog of the system's dialog manager, from a template made
  // here, laid out once its font is known.
  TemplateWriter writer;
  writer.Long(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  writer.Long(0);
  writer.Word(4);
  for (const int value : {0, 0, 300, 200}) writer.Word(static_cast<WORD>(value));
  writer.Word(0);
  writer.Word(0);
  writer.Text(platform::ToUtf16(caption));
  writer.Word(9);
  writer.Text(L"MS Shell Dlg");
  writer.Item(SS_ICON, 7, 7, 21, 20, kDetailsIconId, 0x0082, L"");
  writer.Item(SS_LEFT | SS_NOPREFIX, 35, 7, 258, 20, kDetailsSummaryId, 0x0082, L"");
  writer.Item(ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7,
              34, 286, 140, kDetailsTextId, 0x0081, L"");
  writer.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 243, 179, 50, 14, IDOK, 0x0080, OkText());
  DetailsBoxTexts texts{platform::ToUtf16(summary), WithCarriageReturns(platform::ToUtf16(details)),
                        type};
  const HWND parent = owner != nullptr && IsWindowVisible(owner) ? owner : nullptr;
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), writer.Template(), parent, DetailsBoxProc,
                          reinterpret_cast<LPARAM>(&texts));
  return IDOK;
}

}  // namespace afxbackend
