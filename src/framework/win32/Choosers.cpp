// The Win32 backend's file and folder choosers: the shell's folder browser and the common save
// dialog.

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/Backend.h"
#include "platform/WideText.h"

namespace afxbackend {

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

}  // namespace afxbackend
