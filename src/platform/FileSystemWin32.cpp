// The file calls on Windows behind FileSystem, and the small queries beside them: the system's
// errors, the working directory, what stands where a file is to be written, a path made absolute.
// Names and paths are read in UTF-16, as Windows keeps them, and given in the ANSI code page, the
// bytes the program file holds; what the user gives and is shown is UTF-8.

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/FileSystemWin32Internal.h"
#include "platform/WideText.h"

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

void SetFromCode(SystemError& error, DWORD code) {
  error.code = static_cast<int>(code);
  error.reason = ErrorText(static_cast<int>(code));
  error.heldOpen = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

void SetFromLastError(SystemError& error) { SetFromCode(error, GetLastError()); }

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

// The first answer is the size needed; the directory may change in between, so ask again.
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

namespace {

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
    return FindCurrentDirectoryEntries(pattern, error);
  }

  std::unique_ptr<Folder> OpenCurrentDirectory(SystemError& error) override {
    return OpenCurrentDirectoryFolder(error);
  }

  bool MayReplace(const char* name, SystemError& error) override {
    return OldFileMayBeReplaced(name, error);
  }

  // By its path alone: opening a named pipe or a device to ask it would connect to it.
  TargetKind KindOfTarget(const char* name) override { return {KindOfPath(name), false}; }

  std::unique_ptr<ReplacementFile> CreateReplacement(const char* name,
                                                     SystemError& error) override {
    return CreateReplacementFile(name, error);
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
