/*
 * Implements the directory and file helpers with the ANSI Win32 calls. Failures throw with the
 * GetLastError() code, except in the destructors and the tree removal behind them, which carry on
 * silently. The listings and the removal share one pattern: find the first entry, loop while there
 * is a next one, then close the search handle.
 */
#include <windows.h>

#include <stdexcept>

#include "support/TestSupport.h"

#include "platform/Wildcard.h"

namespace testsupport {
namespace {

[[noreturn]] void Throw(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

// Works depth first: children go before their parent, because RemoveDirectory takes only an empty
// directory.
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      const std::string child = path + "\\" + name;
      // The read-only attribute, which MakeReadOnly() sets, would make the deletion fail, so it is
      // cleared first.
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(child);
      } else {
        DeleteFileA(child.c_str());
      }
    } while (FindNextFileA(find, &data));
    // The search handle keeps the directory in use, so it is closed before the directory is
    // removed.
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

}  // namespace

TempDir::TempDir() {
  char base[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof base, base);
  if (length == 0 || length > MAX_PATH) Throw("GetTempPath");
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    // The process id keeps test executables running side by side apart; the tick count plus the
    // attempt gives a new name on each try.
    const std::string path = std::string(base) + "vornex-test-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount() + attempt);
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      char full[MAX_PATH + 1];
      // If the full path cannot be had, the path as built is kept.
      m_path = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr) != 0 ? full : path;
      return;
    }
    // Only a name already taken is worth another attempt; other errors would recur a thousand
    // times.
    if (GetLastError() != ERROR_ALREADY_EXISTS) Throw("CreateDirectory " + path);
  }
  Throw("CreateDirectory");
}

TempDir::~TempDir() { RemoveTree(m_path); }

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& directory) {
  char previous[MAX_PATH + 1];
  if (GetCurrentDirectoryA(sizeof previous, previous) == 0) Throw("GetCurrentDirectory");
  m_previous = previous;
  if (!SetCurrentDirectoryA(directory.c_str())) Throw("SetCurrentDirectory " + directory);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() { SetCurrentDirectoryA(m_previous.c_str()); }

std::set<std::string> ListNames(const std::string& directory) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((directory + "\\*").c_str(), &data);
  // An existing directory has entries to match "*", so an invalid handle here means a real
  // failure.
  if (find == INVALID_HANDLE_VALUE) Throw("FindFirstFile " + directory);
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

std::vector<std::string> ListedDrawings(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA((directory + "\\*.asc").c_str(), &data);
  // An invalid handle is what a directory without matches gives, so it yields an empty list
  // instead of an exception.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    // Long names only: the short names the system matches too are no drawings' names.
    if (platform::MatchesWildcard("*.asc", data.cFileName)) names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

void MakeDirectory(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr)) Throw("CreateDirectory " + path);
}

void MakeReadOnly(const std::string& path) {
  if (!SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY))
    Throw("SetFileAttributes " + path);
}

}  // namespace testsupport
