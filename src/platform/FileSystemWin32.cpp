// The file calls on Windows. The folder and its entries are read in UTF-16, as Windows keeps
// them, and given in the ANSI code page, the bytes the program file holds; the files written have
// ASCII names, and go through the A functions. What the user gives and is shown is UTF-8.

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/TemporaryName.h"
#include "platform/WideText.h"
#include "platform/Wildcard.h"

namespace platform {

const char kPathSeparator = '\\';

std::string ErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = length != 0 && text != nullptr ? std::wstring(text, length) : L"";
  if (text != nullptr) LocalFree(text);
  if (reason.empty()) return "system error " + std::to_string(code);
  // Our messages go on after the reason: its line break and its own full stop go.
  while (!reason.empty()) {
    const wchar_t last = reason.back();
    if (last != L'\n' && last != L'\r' && last != L' ' && last != L'.' && last != L'\x3002' &&
        last != L'\xFF0E') {
      break;
    }
    reason.pop_back();
  }
  return ToUtf8(reason);
}

bool IsReadOnlyMedium(const SystemError& error) { return error.code == ERROR_WRITE_PROTECT; }

bool IsNoRightToWrite(const SystemError& error) { return error.code == ERROR_ACCESS_DENIED; }

namespace {

void SetFromCode(SystemError& error, DWORD code) {
  error.code = static_cast<int>(code);
  error.reason = ErrorText(static_cast<int>(code));
  error.heldOpen = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

void SetFromLastError(SystemError& error) { SetFromCode(error, GetLastError()); }

// Whether a move refused with access denied was refused because another program holds the file
// `name` open without sharing deletion: what Windows says then, on a file that is neither
// read-only nor a folder.
bool HeldOpenAgainstTheMove(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

// `wide` in the ANSI code page, the bytes the program file holds. False where a character has no
// form there: no best-fit stand-in (ü for ǖ) and no default character ('?') is taken for one.
bool ToAnsi(const wchar_t* wide, int length, std::string& ansi) {
  ansi.clear();
  if (length == 0) return true;
  // Where the ANSI code page is UTF-8 (a Windows 10 option), neither flag nor default character
  // may be asked for; every character has a form there, and the round trip below still holds.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* const used = utf8 ? nullptr : &usedDefault;
  const int size = WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, nullptr, used);
  if (size <= 0 || usedDefault) return false;
  ansi.resize(static_cast<std::size_t>(size));
  const int written =
      WideCharToMultiByte(CP_ACP, flags, wide, length, ansi.data(), size, nullptr, used);
  if (written != size || usedDefault) return false;
  // Best fit is off, but only a round trip tells the characters the code page really holds.
  std::wstring back(static_cast<std::size_t>(length), L'\0');
  const int read =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, back.data(), length);
  return read == length && back.compare(0, static_cast<std::size_t>(length), wide,
                                        static_cast<std::size_t>(length)) == 0;
}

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

class Win32ReplacementFile final : public ReplacementFile {
 public:
  Win32ReplacementFile(HANDLE handle, std::string tempName, std::string name)
      : m_handle(handle), m_tempName(std::move(tempName)), m_name(std::move(name)) {}
  Win32ReplacementFile(const Win32ReplacementFile&) = delete;
  Win32ReplacementFile& operator=(const Win32ReplacementFile&) = delete;

  ~Win32ReplacementFile() override {
    if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    if (!m_committed) DeleteFileA(m_tempName.c_str());
  }

  bool Write(const char* data, std::size_t size, SystemError& error) override {
    while (size > 0) {
      const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(m_handle, data, chunk, &written, nullptr)) {
        SetFromLastError(error);
        return false;
      }
      data += written;
      size -= written;
    }
    return true;
  }

  bool Close(SystemError& error) override {
    // Without the flush a crash after the move could leave an empty file under the old name.
    const bool flushed = FlushFileBuffers(m_handle) != 0;
    if (!flushed) SetFromLastError(error);
    const HANDLE handle = m_handle;
    m_handle = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle) && flushed) {
      SetFromLastError(error);
      return false;
    }
    return flushed;
  }

  // The move keeps the new file's attributes: it takes the old one's first, so that a hidden or
  // system file stays so. Read-only never gets here.
  bool TakeOldAttributes(SystemError& error) override {
    const DWORD old = GetFileAttributesA(m_name.c_str());
    if (old == INVALID_FILE_ATTRIBUTES || (old & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    const DWORD kept = old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (!SetFileAttributesA(m_tempName.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL)) {
      SetFromLastError(error);
      return false;
    }
    return true;
  }

  bool Commit(SystemError& error) override {
    if (!MoveFileExA(m_tempName.c_str(), m_name.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD code = GetLastError();
      SetFromCode(error, code);
      if (code == ERROR_ACCESS_DENIED) error.heldOpen = HeldOpenAgainstTheMove(m_name.c_str());
      return false;
    }
    m_committed = true;
    return true;
  }

 private:
  HANDLE m_handle;
  std::string m_tempName;
  std::string m_name;
  bool m_committed = false;
};

// Refuses, before anything is written, what replacing the old file would refuse: a read-only
// file, a directory, a file another program holds open without sharing writes or deletion (the
// move that replaces it deletes it).
bool OldFileMayBeReplaced(const char* name, SystemError& error) {
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;
    SetFromCode(error, code);
    return false;
  }
  // Windows refuses to open either for writing; say so here too, where the system might not
  // (Wine run by root opens read-only files all the same).
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    SetFromCode(error, ERROR_ACCESS_DENIED);
    return false;
  }
  const HANDLE handle = CreateFileA(name, GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetFromLastError(error);
    return false;
  }
  CloseHandle(handle);
  return true;
}

bool SameLetters(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// Whether `name` is one of the names Windows keeps for its devices in every folder: NUL, CON,
// COM1 and the rest, with any extension and trailing spaces ("nul.prg" is NUL).
bool IsDeviceName(std::string_view name) {
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"}) {
    if (SameLetters(name, device)) return true;
  }
  return name.size() == 4 &&
         (SameLetters(name.substr(0, 3), "COM") || SameLetters(name.substr(0, 3), "LPT")) &&
         name[3] >= '0' && name[3] <= '9';
}

// What a path names that is not a file: the device namespace (\\.\, \\?\ before anything
// but a drive or a share), a named pipe, a device's name, an alternate data stream.
EntryKind KindOfPath(std::string_view path) {
  if (path.size() >= 4 && path[0] == '\\' && path[1] == '\\' &&
      (path[2] == '.' || path[2] == '?') && path[3] == '\\') {
    std::string_view rest = path.substr(4);
    const bool drive = rest.size() >= 2 && rest[1] == ':';
    if (SameLetters(rest.substr(0, 5), "PIPE\\")) return EntryKind::kPipe;
    if (!drive && !SameLetters(rest.substr(0, 4), "UNC\\")) return EntryKind::kDevice;
    path = rest.substr(drive ? 2 : 4);
  } else if (path.size() >= 2 && path[1] == ':') {
    path.remove_prefix(2);
  }
  const std::size_t last = path.find_last_of("\\/");
  const std::string_view name = last == path.npos ? path : path.substr(last + 1);
  if (name.find(':') != name.npos) return EntryKind::kStream;
  return IsDeviceName(name) ? EntryKind::kDevice : EntryKind::kFileOrNothing;
}

// The working directory in UTF-16, as Windows keeps it: the ANSI call puts '?' for what the code
// page lacks. The first answer is the size needed; the directory may change in between, so ask
// again.
bool WideCurrentDirectory(std::wstring& directory, SystemError& error) {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  for (;;) {
    if (size == 0) {
      SetFromLastError(error);
      return false;
    }
    std::wstring buffer(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, buffer.data());
    if (length == 0) {
      SetFromLastError(error);
      return false;
    }
    if (length < size) {
      buffer.resize(length);
      directory = std::move(buffer);
      return true;
    }
    size = length;
  }
}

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

class Win32FileSystem final : public FileSystem {
 public:
  bool ReadCurrentDirectory(std::string& directory, SystemError& error) override {
    std::wstring wide;
    if (!WideCurrentDirectory(wide, error)) return false;
    if (!ToAnsi(wide.data(), static_cast<int>(wide.size()), directory)) {
      SetFromCode(error, ERROR_NO_UNICODE_TRANSLATION);
      return false;
    }
    return true;
  }

  std::string ShortCurrentDirectory() override {
    std::wstring longPath;
    SystemError ignored;
    if (!WideCurrentDirectory(longPath, ignored)) return {};
    // The first answer is the size needed, the second the length written.
    std::wstring shortPath(GetShortPathNameW(longPath.c_str(), nullptr, 0), L'\0');
    if (shortPath.empty()) return {};
    const DWORD length =
        GetShortPathNameW(longPath.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
    if (length == 0 || length >= shortPath.size()) return {};
    std::string ansi;
    if (!ToAnsi(shortPath.data(), static_cast<int>(length), ansi)) return {};
    return ansi;
  }

  std::unique_ptr<DirectorySearch> FindEntries(const char* pattern, SystemError& error) override {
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

  std::unique_ptr<Folder> OpenCurrentDirectory(SystemError& error) override {
    std::wstring directory;
    if (!WideCurrentDirectory(directory, error)) return nullptr;
    return Win32Folder::Open(std::move(directory), error);
  }

  bool MayReplace(const char* name, SystemError& error) override {
    return OldFileMayBeReplaced(name, error);
  }

  // By its path alone: opening a named pipe or a device to ask it would connect to it.
  TargetKind KindOfTarget(const char* name) override { return {KindOfPath(name), false}; }

  std::unique_ptr<ReplacementFile> CreateReplacement(const char* name,
                                                     SystemError& error) override {
    for (int attempt = 0; attempt < 100; ++attempt) {
      // One case only: Windows names do not tell letters' cases apart.
      std::string tempName = TemporaryName(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
      const HANDLE handle = CreateFileA(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        return std::make_unique<Win32ReplacementFile>(handle, std::move(tempName), name);
      }
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        SetFromCode(error, code);
        return nullptr;
      }
    }
    SetFromCode(error, ERROR_FILE_EXISTS);
    return nullptr;
  }
};

}  // namespace

bool IsExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(ToUtf16(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool AbsoluteSystemPath(const std::string& path, std::string& absolute, SystemError& error) {
  const std::wstring wide = ToUtf16(path);
  // The first answer is the size needed, the second the length written.
  std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
  const DWORD length =
      full.empty()
          ? 0
          : GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) {
    SetFromLastError(error);
    return false;
  }
  if (!ToAnsi(full.data(), static_cast<int>(length), absolute)) {
    SetFromCode(error, ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  return true;
}

bool IsFolder(const std::string& systemPath) {
  const DWORD attributes = GetFileAttributesA(systemPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ChangeDirectory(const std::string& directory, SystemError& error) {
  if (!SetCurrentDirectoryW(ToUtf16(directory).c_str())) {
    SetFromLastError(error);
    return false;
  }
  return true;
}

std::string ShownText(const std::string& systemText) { return ToUtf8(Decode(systemText, CP_ACP)); }

FileSystem& SystemFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace platform
