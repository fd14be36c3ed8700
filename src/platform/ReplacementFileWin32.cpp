// The replacement file on Windows: the new version written under a temporary name beside the old
// file, which is refused first where replacing it would be, and moved over it in one step. Names
// are in the ANSI code page (vornex.prg, or what AbsoluteSystemPath made) and go to the A calls.

#include <windows.h>

#include <string>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/FileSystemWin32Internal.h"
#include "platform/TemporaryName.h"

namespace platform {

namespace {

// Whether a move refused with access denied was refused because another program holds the file
// `name` open without sharing deletion: what Windows says then, on a file that is neither
// read-only nor a folder.
bool HeldOpenAgainstTheMove(const char* name) {
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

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

}  // namespace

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

std::unique_ptr<ReplacementFile> CreateReplacementFile(const char* name, SystemError& error) {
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

}  // namespace platform
