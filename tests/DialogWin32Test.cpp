// The dialog and its messages as Windows shows them, read back through the wide-character API.
// The suite runs under a Western ANSI code page (1252), which holds none of the program's
// Chinese: each text must still be itself, never '?'.

#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it needs.
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "support/win32/ImportHook.h"
#include "vornexDlg.h"

namespace {

using testsupport::ScopedWorkingDirectory;
using testsupport::TempDir;

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
  reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(TextOf(child));
  return TRUE;
}

std::vector<std::wstring> ChildTexts(HWND window) {
  std::vector<std::wstring> texts;
  EnumChildWindows(window, CollectText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

struct BoxSearch {
  HWND except;
  HWND found;
};

BOOL CALLBACK FindDialogBox(HWND window, LPARAM search) {
  auto* box = reinterpret_cast<BoxSearch*>(search);
  wchar_t className[16] = L"";
  GetClassNameW(window, className, 16);
  if (window == box->except || !IsWindowVisible(window) || std::wstring(className) != L"#32770") {
    return TRUE;
  }
  box->found = window;
  return FALSE;
}

// A visible dialog box of this thread's other than `except`: a message box, while it is up.
HWND MessageBoxUp(HWND except) {
  BoxSearch search{except, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindDialogBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What a user does, step by step, from a thread timer: the dialog's loop and each message box's
// dispatch it. A step returns false until what it waits for is there. Steps post, never send, so
// that a message box opened by one does not run inside it.
struct Script {
  std::vector<std::function<bool()>> steps;
  std::size_t next = 0;
  int ticks = 0;
  bool running = false;
  bool timedOut = false;
};

Script* g_script = nullptr;

BOOL CALLBACK CancelDialogBox(HWND window, LPARAM) {
  wchar_t className[16] = L"";
  GetClassNameW(window, className, 16);
  if (std::wstring(className) == L"#32770") PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  Script* script = g_script;
  if (script == nullptr || script->running || script->next >= script->steps.size()) return;
  if (++script->ticks >
      400) {  // 20 s: close whatever is open, and let the test say what is missing
    script->timedOut = true;
    EnumThreadWindows(GetCurrentThreadId(), CancelDialogBox, 0);
    return;
  }
  script->running = true;
  if (script->steps[script->next]()) ++script->next;
  script->running = false;
}

void RunDialog(CVornexDlg& dialog, Script& script) {
  g_script = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, Tick);
  ASSERT_NE(timer, 0u);
  AfxGetApp()->m_pMainWnd = &dialog;
  dialog.DoModal();
  KillTimer(nullptr, timer);
  g_script = nullptr;
  EXPECT_FALSE(script.timedOut) << "stopped at step " << script.next;
}

// A step: once the dialog is shown, posts it `message`.
std::function<bool()> PostToDialog(const CVornexDlg& dialog, UINT message, WPARAM wParam) {
  return [&dialog, message, wParam] {
    const HWND hWnd = dialog.GetSafeHwnd();
    if (hWnd == nullptr || !IsWindowVisible(hWnd)) return false;
    PostMessageW(hWnd, message, wParam, 0);
    return true;
  };
}

// A step: once a message box is up beside the dialog, keeps its texts and presses OK.
std::function<bool()> ReadMessageBox(const CVornexDlg& dialog, std::vector<std::wstring>& texts) {
  return [&dialog, &texts] {
    const HWND up = MessageBoxUp(dialog.GetSafeHwnd());
    if (up == nullptr) return false;
    texts = ChildTexts(up);
    PostMessageW(up, WM_COMMAND, IDOK, 0);
    return true;
  };
}

// Presses the button with `folder` as the working directory and answers the message box that
// follows, if any: returns its texts, one a line, or nothing where none came up.
std::wstring GenerateAndReadBox(const std::string& folder) {
  CVornexDlg dialog;
  std::vector<std::wstring> box;
  Script script;
  script.steps = {PostToDialog(dialog, WM_COMMAND, IDOK), ReadMessageBox(dialog, box)};
  {
    ScopedWorkingDirectory inside(folder);
    RunDialog(dialog, script);
  }
  std::wstring told;
  for (const auto& text : box) told += text + L"\n";
  return told;
}

class DialogWin32Test : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The framework as the program starts it: the application's names and its help file's path.
    ASSERT_TRUE(AfxWinInit(__argc, __argv));
    RecordProperty("ansi_code_page", static_cast<int>(GetACP()));
  }
};

TEST_F(DialogWin32Test, EveryTextOfTheDialogIsItselfUnderAWesternCodePage) {
  CVornexDlg dialog;
  std::wstring caption;
  std::vector<std::wstring> texts;
  Script script;
  script.steps = {[&] {
    const HWND hWnd = dialog.GetSafeHwnd();
    if (hWnd == nullptr || !IsWindowVisible(hWnd)) return false;
    caption = TextOf(hWnd);
    texts = ChildTexts(hWnd);
    PostMessageW(hWnd, WM_COMMAND, IDCANCEL, 0);
    return true;
  }};
  TempDir dir;
  ScopedWorkingDirectory inside(dir.Path());
  RunDialog(dialog, script);

  EXPECT_EQ(caption,
            L"CGM\x8F6C\x6362\x6587\x4EF6\x751F\x6210\x7A0B\x5E8F");  // CGM转换文件生成程序
  const std::vector<std::wstring> expected = {
      L"\x751F\x6210prg\x6587\x4EF6",  // 生成prg文件
      L"I-Deas\x8F6C\x6362"
      L"CGM\x7A0B\x5E8F",  // I-Deas转换CGM程序
      L"Tavik v1.0 20130509",
      L"\x4F7F\x7528\x8BF4\x660E\xFF1A\n1.\x5C06\x672C\x6587\x4EF6\x62F7\x5165"  // 使用说明：…
      L"\x8981\x8F6C\x6362\x7684\x56FE\x7EB8\x76EE\x5F55\xFF1B\n2.\x76EE\x5F55\x4E2D"
      L"\x4E0D\x8981\x6709\x4E2D\x6587\x6216\x7A7A\x683C,I-Deas\x4E0D\x652F\x6301\xFF1B\n"
      L"3.\x8FD0\x884C\x672C\x8F6F\x4EF6\xFF0C\x5355\x51FB\x751F\x6210prg\x6587\x4EF6\xFF1B\n"
      L"4.\x5C06\x751F\x6210\x7684prg\x6587\x4EF6\x5728I-Deas\x91CC\x8FD0\x884C\x3002",
  };
  EXPECT_EQ(texts, expected);
}

TEST_F(DialogWin32Test, F1WithoutAHelpFileSaysSoInTheProgramsOwnWords) {
  CVornexDlg dialog;
  std::vector<std::wstring> box;
  bool dialogStayed = false;
  Script script;
  script.steps = {PostToDialog(dialog, WM_KEYDOWN, VK_F1), ReadMessageBox(dialog, box), [&] {
                    if (MessageBoxUp(dialog.GetSafeHwnd()) != nullptr) return false;
                    dialogStayed = IsWindowVisible(dialog.GetSafeHwnd()) != FALSE;
                    PostMessageW(dialog.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
                    return true;
                  }};
  TempDir dir;
  ScopedWorkingDirectory inside(dir.Path());
  RunDialog(dialog, script);

  EXPECT_NE(std::find(box.begin(), box.end(), L"\x542F\x52A8\x5E2E\x52A9\x5931\x8D25\x3002"),
            box.end())  // 启动帮助失败。
      << "the message box held " << box.size() << " texts";
  EXPECT_TRUE(dialogStayed);
}

TEST_F(DialogWin32Test, ANameTheCodePageLacksIsToldByItsOwnName) {
  TempDir dir;
  testsupport::WriteFile(dir / "ok.asc", "drawing\r\n");
  const std::wstring wideDir(dir.Path().begin(), dir.Path().end());
  // Korean: in no Western or Chinese code page.
  const HANDLE file = CreateFileW((wideDir + L"\\\xD55C.asc").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);

  const std::wstring told = GenerateAndReadBox(dir.Path());
  // 한.asc（含有系统代码页中没有的字符）
  EXPECT_NE(told.find(L"\xD55C.asc\xFF08\x542B\x6709\x7CFB\x7EDF\x4EE3\x7801\x9875\x4E2D\x6CA1"
                      L"\x6709\x7684\x5B57\x7B26\xFF09"),
            std::wstring::npos)
      << testsupport::ReadFile(dir / "vornex.prg");
  EXPECT_NE(testsupport::ReadFile(dir / "vornex.prg").find("\\ok.asc\""), std::string::npos);
}

std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          static_cast<int>(wide.size()))));
  return wide;
}

// Another program holds vornex.prg open for reading, sharing reading and writing but not
// deletion, as readers commonly do: the box says so, and what to do about it.
TEST_F(DialogWin32Test, AFileHeldOpenElsewhereIsToldWithWhatToDo) {
  TempDir dir;
  testsupport::WriteFile(dir / "A1.asc", "drawing\r\n");
  testsupport::WriteFile(dir / "vornex.prg", "old");
  const HANDLE held =
      CreateFileA((dir / "vornex.prg").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const std::wstring told = GenerateAndReadBox(dir.Path());
  CloseHandle(held);

  EXPECT_NE(told.find(Wide("无法生成vornex.prg：文件" + dir.Path() +
                           "\\vornex.prg正在另一个程序中打开，无法替换。\n请先在那个程序（I-Deas、"
                           "编辑器等）中关闭它，然后再试一次。\n原因：")),
            std::wstring::npos)
      << "the box held " << told.size() << " characters";
  EXPECT_EQ(testsupport::ReadFile(dir / "vornex.prg"), "old");
}

// Wine keeps a short name for every name that is not one, as Windows does on most volumes: a
// folder with a space is written in its short form, which I-Deas takes, and nothing is told.
TEST_F(DialogWin32Test, AFolderWithASpaceIsWrittenInItsShortFormAndNothingIsTold) {
  TempDir top;
  const std::string folder = top / "My Drawings";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  testsupport::WriteFile(folder + "\\A1.asc", "drawing\r\n");
  testsupport::WriteFile(folder + "\\B 2.asc", "drawing\r\n");
  char shortFolder[MAX_PATH];
  char shortName[MAX_PATH];
  ASSERT_NE(GetShortPathNameA(folder.c_str(), shortFolder, MAX_PATH), 0u);
  ASSERT_NE(GetShortPathNameA((folder + "\\B 2.asc").c_str(), shortName, MAX_PATH), 0u);

  const std::wstring told = GenerateAndReadBox(folder);

  EXPECT_TRUE(told.empty()) << "a message box was shown: " << told.size() << " characters";
  const std::string file = testsupport::ReadFile(folder + "\\vornex.prg");
  EXPECT_NE(file.find("K: N \"" + std::string(shortFolder) + "\\A1.asc\""), std::string::npos)
      << file;
  EXPECT_NE(file.find("K: N \"" + std::string(shortName) + "\""), std::string::npos) << file;
  EXPECT_EQ(file.find("My Drawings"), std::string::npos) << file;
}

BOOL WINAPI RefuseAttributes(LPCSTR, DWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

// A hidden old file whose attributes the new one cannot take: the box names that step, and the
// old file stays.
TEST_F(DialogWin32Test, AttributesThatCannotBeKeptAreToldAsSuch) {
  TempDir dir;
  testsupport::WriteFile(dir / "A1.asc", "drawing\r\n");
  testsupport::WriteFile(dir / "vornex.prg", "old");
  ASSERT_TRUE(SetFileAttributesA((dir / "vornex.prg").c_str(), FILE_ATTRIBUTE_HIDDEN));

  std::wstring told;
  {
    testsupport::ImportHook refuse("kernel32.dll", "SetFileAttributesA",
                                   reinterpret_cast<void*>(&RefuseAttributes));
    ASSERT_TRUE(refuse.Installed());
    told = GenerateAndReadBox(dir.Path());
  }

  EXPECT_NE(told.find(Wide("无法生成vornex.prg：新文件无法保留原有文件" + dir.Path() +
                           "\\vornex.prg的属性（隐藏、系统）。\n原因：")),
            std::wstring::npos)
      << "the box held " << told.size() << " characters";
  EXPECT_NE(told.find(L"\n\x539F\x6709\x7684\x6587\x4EF6\x6CA1\x6709\x6539\x52A8\x3002"),
            std::wstring::npos);  // 原有的文件没有改动。
  EXPECT_EQ(testsupport::ReadFile(dir / "vornex.prg"), "old");
}

// A folder the program may not write, as a CD or a share to read only: no new file can be created
// there, for the system says access is denied (made so for this test's calls). The box offers
// another place, the common save dialog opens in the documents folder with vornex.prg, and the
// file goes where it is sent.
decltype(&CreateFileA) g_realCreateFileA = nullptr;

HANDLE WINAPI RefuseTheDrawingsFolder(LPCSTR name, DWORD access, DWORD share,
                                      LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                      DWORD flags, HANDLE templateFile) {
  if (disposition == CREATE_NEW && std::string(name).rfind("vornex.prg.", 0) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return g_realCreateFileA(name, access, share, security, disposition, flags, templateFile);
}

BOOL CALLBACK FindEdit(HWND child, LPARAM found) {
  wchar_t className[16] = L"";
  GetClassNameW(child, className, 16);
  if (_wcsicmp(className, L"Edit") != 0 || !IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

TEST_F(DialogWin32Test, AFolderThatTakesNoFileOffersAnotherPlace) {
  TempDir drawings;
  TempDir elsewhere;
  testsupport::WriteFile(drawings / "A1.asc", "drawing\r\n");
  const std::string target = elsewhere / "batch.prg";
  wchar_t documents[MAX_PATH] = L"";
  ASSERT_TRUE(
      SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)));

  CVornexDlg dialog;
  std::vector<std::wstring> question;
  std::vector<std::wstring> saved;
  std::wstring startedIn;
  std::wstring named;
  Script script;
  script.steps = {PostToDialog(dialog, WM_COMMAND, IDOK),
                  [&] {
                    const HWND up = MessageBoxUp(dialog.GetSafeHwnd());
                    if (up == nullptr) return false;
                    question = ChildTexts(up);
                    PostMessageW(up, WM_COMMAND, IDYES, 0);
                    return true;
                  },
                  [&] {
                    // The save dialog: the next dialog box up, once it has its name field.
                    const HWND save = MessageBoxUp(dialog.GetSafeHwnd());
                    HWND edit = nullptr;
                    if (save == nullptr) return false;
                    EnumChildWindows(save, FindEdit, reinterpret_cast<LPARAM>(&edit));
                    if (edit == nullptr) return false;
                    wchar_t folder[MAX_PATH] = L"";
                    SendMessageW(save, CDM_GETFOLDERPATH, MAX_PATH,
                                 reinterpret_cast<LPARAM>(folder));
                    startedIn = folder;
                    named = TextOf(edit);
                    SetWindowTextW(edit, Wide(target).c_str());
                    PostMessageW(save, WM_COMMAND, IDOK, 0);
                    return true;
                  },
                  ReadMessageBox(dialog, saved)};
  {
    testsupport::ImportHook refuse("kernel32.dll", "CreateFileA",
                                   reinterpret_cast<void*>(&RefuseTheDrawingsFolder));
    ASSERT_TRUE(refuse.Installed());
    g_realCreateFileA = refuse.Original<decltype(&CreateFileA)>();
    ScopedWorkingDirectory inside(drawings.Path());
    RunDialog(dialog, script);
  }

  std::wstring asked;
  for (const auto& text : question) asked += text + L"\n";
  EXPECT_NE(asked.find(Wide("无法在文件夹" + drawings.Path() +
                            "中生成vornex.prg：这个文件夹不能写入。\n原因：")),
            std::wstring::npos)
      << "the box held " << asked.size() << " characters";
  EXPECT_NE(asked.find(Wide("要把程序文件保存到别处吗？")), std::wstring::npos);
  EXPECT_EQ(_wcsicmp(startedIn.c_str(), documents), 0) << "it opened elsewhere";
  EXPECT_EQ(named, L"vornex.prg");
  EXPECT_EQ(testsupport::ReadFile(target), "X: FY\r\nK: N \"" + drawings.Path() +
                                               "\\A1.asc\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: "
                                               "GF\r\nK: ^@\r\nE : END\r\nE : **** END OF "
                                               "SESSION ****\r\n");
  std::wstring told;
  for (const auto& text : saved) told += text + L"\n";
  EXPECT_NE(told.find(Wide("已生成" + target + "。\n请在I-Deas里从这里运行这个文件")),
            std::wstring::npos)
      << "the box held " << told.size() << " characters";
  EXPECT_EQ(testsupport::ListNames(drawings.Path()), (std::set<std::string>{"A1.asc"}));
}

}  // namespace

namespace {

TEST_F(DialogWin32Test, ForATreeOneBoxSaysWhatWasWritten) {
  TempDir dir;
  ASSERT_TRUE(CreateDirectoryA((dir / "sub").c_str(), nullptr));
  testsupport::WriteFile(dir / "A1.asc", "drawing");
  testsupport::WriteFile(dir / "sub\\B1.asc", "drawing");
  CVornexDlg dialog;
  dialog.m_options.recursive = true;
  std::vector<std::wstring> box;
  Script script;
  script.steps = {PostToDialog(dialog, WM_COMMAND, IDOK), ReadMessageBox(dialog, box)};
  {
    ScopedWorkingDirectory inside(dir.Path());
    RunDialog(dialog, script);
  }
  const std::wstring expected =
      Wide("已生成" + dir.Path() + "\\vornex.prg：共2个图纸，来自2个文件夹。");
  EXPECT_NE(std::find(box.begin(), box.end(), expected), box.end());
}

bool Inside(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A tree with much to tell: a dialog rather than a message box, which cannot scroll. It fits the
// work area of its monitor, OK inside it; the lists in a read-only edit control that scrolls.
TEST_F(DialogWin32Test, ALongSummaryFitsTheWorkAreaWithItsListsInATextAreaThatScrolls) {
  TempDir dir;
  for (int i = 1; i <= 15; ++i) {
    const std::string folder = dir / ("shared " + std::to_string(i));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    for (int n = 1; n <= 20; ++n) {
      testsupport::WriteFile(folder + "\\A" + std::to_string(n) + ".asc", "drawing");
    }
  }
  CVornexDlg dialog;
  dialog.m_options.recursive = true;
  std::wstring text;
  LONG_PTR style = 0;
  int scrollRange = 0;
  bool fits = false;
  bool okInside = false;
  std::wstring okText;
  Script script;
  script.steps = {PostToDialog(dialog, WM_COMMAND, IDOK), [&] {
                    const HWND up = MessageBoxUp(dialog.GetSafeHwnd());
                    if (up == nullptr) return false;
                    HWND edit = nullptr;
                    EnumChildWindows(up, FindEdit, reinterpret_cast<LPARAM>(&edit));
                    if (edit != nullptr) {
                      text = TextOf(edit);
                      style = GetWindowLongPtrW(edit, GWL_STYLE);
                      int least = 0;
                      GetScrollRange(edit, SB_VERT, &least, &scrollRange);
                    }
                    MONITORINFO monitor{};
                    monitor.cbSize = sizeof monitor;
                    GetMonitorInfoW(MonitorFromWindow(up, MONITOR_DEFAULTTOPRIMARY), &monitor);
                    RECT window;
                    GetWindowRect(up, &window);
                    fits = Inside(monitor.rcWork, window);
                    const HWND ok = GetDlgItem(up, IDOK);
                    RECT button{};
                    GetWindowRect(ok, &button);
                    okInside = ok != nullptr && IsWindowVisible(ok) && Inside(window, button);
                    okText = TextOf(ok);
                    PostMessageW(up, WM_COMMAND, IDOK, 0);
                    return true;
                  }};
  {
    ScopedWorkingDirectory inside(dir.Path());
    RunDialog(dialog, script);
  }
  std::size_t named = 0;
  for (std::size_t at = text.find(L"shared "); at != std::wstring::npos;
       at = text.find(L"shared ", at + 1)) {
    ++named;
  }
  EXPECT_GE(named, 300u);
  EXPECT_EQ(text.find(L"\n"), text.find(L"\r\n") + 1) << "line breaks as an edit shows them";
  EXPECT_EQ(style & (ES_MULTILINE | ES_READONLY | WS_VSCROLL),
            ES_MULTILINE | ES_READONLY | WS_VSCROLL);
  EXPECT_GT(scrollRange, 0);
  EXPECT_TRUE(fits);
  EXPECT_TRUE(okInside);
  EXPECT_FALSE(okText.empty());
}

// The progress window as the user meets it: its text and button, and each way to cancel.
TEST_F(DialogWin32Test, TheProgressWindowShowsHowFarItIsAndEachWayToCancelStopsTheTask) {
  const struct {
    const char* label;
    UINT message;
    WPARAM wParam;
    bool toButton;
  } rows[] = {
      {"the button", BM_CLICK, 0, true},
      {"Esc", WM_KEYDOWN, VK_ESCAPE, true},
      {"the close box", WM_SYSCOMMAND, SC_CLOSE, false},
  };
  for (const auto& row : rows) {
    CProgressWindow progress("vornex", "取消", 0);
    ASSERT_TRUE(progress.Step("已查看3个文件夹，找到7个图纸……")) << row.label;
    const HWND window = FindWindowW(nullptr, L"vornex");
    ASSERT_NE(window, nullptr) << row.label;
    EXPECT_TRUE(IsWindowVisible(window));
    const auto texts = ChildTexts(window);
    EXPECT_NE(std::find(texts.begin(), texts.end(), Wide("已查看3个文件夹，找到7个图纸……")),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), Wide("取消")), texts.end());
    PostMessageW(row.toButton ? GetDlgItem(window, IDCANCEL) : window, row.message, row.wParam, 0);
    // Handled at the next step the task makes, a tenth of a second on at most.
    bool stopped = false;
    for (int i = 0; i < 250 && !stopped; ++i) {
      stopped = !progress.Step("已查看4个文件夹，找到7个图纸……");
      if (!stopped) Sleep(20);
    }
    EXPECT_TRUE(stopped) << row.label;
    EXPECT_TRUE(progress.Cancelled()) << row.label;
    EXPECT_FALSE(IsWindowVisible(window)) << row.label;
  }
  EXPECT_EQ(FindWindowW(nullptr, L"vornex"), nullptr) << "gone with the task";
}

}  // namespace
