// The Win32 backend's message boxes: the system's own for a message, and the box of a summary and
// its details in an edit control that scrolls, in the system's words for OK.

#include <windows.h>

#include <algorithm>
#include <string>

#include "framework/Backend.h"
#include "framework/win32/DialogTemplateWriter.h"
#include "platform/WideText.h"

namespace afxbackend {

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  const HWND parent = owner != nullptr && IsWindowVisible(owner) ? owner : nullptr;
  return ::MessageBoxW(parent, platform::ToUtf16(text).c_str(), platform::ToUtf16(caption).c_str(),
                       type | MB_SETFOREGROUND);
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
  afxwin32::TemplateWriter writer;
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
