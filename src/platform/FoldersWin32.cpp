// The listings on Windows: the working directory's search, and the folders of a walk, each held by
// its path in UTF-16 and listed by a search of its own. Names are given in the ANSI code page.

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/FileSystemWin32Internal.h"
#include "platform/WideText.h"
#include "platform/Wildcard.h"

namespace platform {

namespace {

class Win32DirectorySearch final : public DirectorySearch {
 public:
  // `handle` is INVALID_HANDLE_VALUE for a search that found nothing at all.
  Win32DirectorySearch(HANDLE handle, const WIN32_FIND_DATAW& first, std::string_view pattern,
                       bool subfolders = false)
      : m_handle(handle),
        m_data(first),
        m_haveData(handle != INVALID_HANDLE_VALUE),
        m_pattern(pattern),
        m_subfolders(subfolders) {}
  ~Win32DirectorySearch() override {
    if (m_handle != INVALID_HANDLE_VALUE) FindClose(m_handle);
  }
  Win32DirectorySearch(const Win32DirectorySearch&) = delete;
  Win32DirectorySearch& operator=(const Win32DirectorySearch&) = delete;

  bool Next(std::string& name, SystemError& error) override {
    for (;;) {
      if (!m_haveData) {
        if (m_handle == INVALID_HANDLE_VALUE) return false;
        if (!FindNextFileW(m_handle, &m_data)) {
          // Only the end of the list ends it quietly; anything else would drop drawings.
          if (GetLastError() != ERROR_NO_MORE_FILES) SetFromLastError(error);
          return false;
        }
      }
      m_haveData = false;
      std::string found;
      m_exact = ToAnsi(m_data.cFileName, static_cast<int>(wcslen(m_data.cFileName)), found);
      // Such a name can only be shown to the user, who reads it as it is.
      if (!m_exact) found = ToUtf8(m_data.cFileName);
      if (found == "." || found == "..") continue;
      // The system matches 8.3 short names too: part.ascii is PART~1.ASC there. Only the name
      // the user sees decides, as on Linux.
      m_matches = m_pattern.Matches(found);
      m_isSubfolder = m_subfolders && IsFolderToWalk(m_data);
      if (!m_matches && !m_isSubfolder) continue;
      name = found;
      m_short.clear();
      if (m_exact && m_data.cAlternateFileName[0] != L'\0' &&
          !ToAnsi(m_data.cAlternateFileName, static_cast<int>(wcslen(m_data.cAlternateFileName)),
                  m_short)) {
        m_short.clear();
      }
      return true;
    }
  }

  bool NameIsExact() const override { return m_exact; }
  std::string ShortName() const override { return m_short; }
  bool Matches() const override { return m_matches; }
  bool IsSubfolder() const override { return m_isSubfolder; }

 private:
  // Junctions, symbolic links and mounted volumes stand for another name and are not walked;
  // other reparse points, such as a cloud drive's placeholders, are folders like any other.
  static bool IsFolderToWalk(const WIN32_FIND_DATAW& data) {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
           !IsReparseTagNameSurrogate(data.dwReserved0);
  }

  HANDLE m_handle;
  WIN32_FIND_DATAW m_data;
  bool m_haveData;
  Wildcard m_pattern;
  bool m_subfolders;
  bool m_matches = true;
  bool m_isSubfolder = false;
  bool m_exact = true;
  std::string m_short;
};

// A path of any length for the wide calls: past MAX_PATH only in the form that skips the
// system's own parsing, which the path built from names does not need.
std::wstring LongPathForm(const std::wstring& path) {
  if (path.size() < MAX_PATH - 12 || path.compare(0, 4, L"\\\\?\\") == 0) return path;
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC" + path.substr(1);
  return L"\\\\?\\" + path;
}

class Win32Folder final : public Folder {
 public:
  Win32Folder(std::wstring path, FolderId id) : m_path(std::move(path)), m_id(id) {}

  // The folder's identity is asked of the folder itself: the volume and the file's index, as
  // a bind mount seen through Wine reaches the same one twice.
  static std::unique_ptr<Folder> Open(std::wstring path, SystemError& error) {
    const HANDLE handle = CreateFileW(LongPathForm(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      SetFromLastError(error);
      return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (!known) {
      SetFromCode(error, code);
      return nullptr;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      SetFromCode(error, ERROR_DIRECTORY);
      return nullptr;
    }
    const FolderId id{information.dwVolumeSerialNumber,
                      (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                          information.nFileIndexLow};
    return std::make_unique<Win32Folder>(std::move(path), id);
  }

  std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, bool subfolders,
                                               SystemError& error) override {
    WIN32_FIND_DATAW data{};
    std::wstring search = Joined(L"*");
    const HANDLE handle = FindFirstFileW(LongPathForm(search).c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES) {
        SetFromCode(error, code);
        return nullptr;
      }
    }
    return std::make_unique<Win32DirectorySearch>(handle, data, pattern, subfolders);
  }

  // The name came from this folder's search, exact in the code page: it goes back unchanged.
  std::unique_ptr<Folder> OpenSubfolder(const std::string& name, SystemError& error) override {
    return Open(Joined(Decode(name, CP_ACP)), error);
  }

  FolderId Id() const override { return m_id; }

 private:
  std::wstring Joined(const std::wstring& name) const {
    return m_path.empty() || m_path.back() == L'\\' ? m_path + name : m_path + L'\\' + name;
  }

  std::wstring m_path;
  FolderId m_id;
};

}  // namespace

std::unique_ptr<DirectorySearch> FindCurrentDirectoryEntries(const char* pattern,
                                                             SystemError& error) {
  WIN32_FIND_DATAW data{};
  std::wstring widePattern;
  for (const char* c = pattern; *c != '\0'; ++c) widePattern += static_cast<wchar_t>(*c);
  const HANDLE handle = FindFirstFileW(widePattern.c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_NO_MORE_FILES) {
      SetFromCode(error, code);
      return nullptr;
    }
  }
  return std::make_unique<Win32DirectorySearch>(handle, data, pattern);
}

// A Folder here is its path; a listing holds its search handle only while it runs.
std::size_t FoldersHeldOpenAtMost() { return std::size_t{1} << 20; }

bool IsNotThere(const SystemError& error) {
  switch (error.code) {
    case ERROR_ACCESS_DENIED:   // no right to enter or list it
    case ERROR_FILE_NOT_FOUND:  // removed since its parent was listed
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:              // a file put in its place
    case ERROR_CANT_RESOLVE_FILENAME:  // a link put in its place that leads nowhere
    case ERROR_INVALID_NAME:           // a name the system will not open
    case ERROR_FILENAME_EXCED_RANGE:
      return true;
    default:  // ERROR_NETNAME_DELETED, ERROR_BAD_NETPATH, ERROR_UNEXP_NET_ERR, ERROR_SEM_TIMEOUT,
              // ERROR_NOT_READY, ERROR_CRC, ERROR_NOT_ENOUGH_MEMORY, ...
      return false;
  }
}

bool IsOutOfDescriptors(const SystemError& error) {
  return error.code == ERROR_TOO_MANY_OPEN_FILES || error.code == ERROR_NO_SYSTEM_RESOURCES;
}

SystemError OutOfDescriptorsError() {
  SystemError error;
  SetFromCode(error, ERROR_TOO_MANY_OPEN_FILES);
  return error;
}

SystemError FolderGoneError() {
  SystemError error;
  SetFromCode(error, ERROR_PATH_NOT_FOUND);
  return error;
}

std::unique_ptr<Folder> OpenCurrentDirectoryFolder(SystemError& error) {
  std::wstring directory;
  if (!WideCurrentDirectory(directory, error)) return nullptr;
  return Win32Folder::Open(std::move(directory), error);
}

}  // namespace platform
