// The process's own calls on Windows: its standard handles and console, its arguments in UTF-16,
// the program's own path and the user's home.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/Process.h"
#include "platform/WideText.h"

namespace platform {

// Windows hands out handles, not the lowest free number: a missing standard handle is never
// taken by a file that the program opens.
bool OpenStandardDescriptors() { return true; }

std::string ExecutablePath(const char*, std::string* problem) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      if (problem != nullptr) *problem = ErrorText(static_cast<int>(GetLastError()));
      return {};
    }
    if (length < path.size()) return ToUtf8(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  }
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string HomeFolder() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", buffer, MAX_PATH * 4);
  return length > 0 && length < MAX_PATH * 4 ? ToUtf8(std::wstring_view(buffer, length)) : "";
}

std::string PathArgument(std::string argument) {
  if (!argument.empty() && argument.back() == '"') argument.back() = '\\';
  return argument;
}

void TakeBrokenPipesAsErrors() {}

namespace {

bool Failed(SystemError& error, DWORD code) {
  error.code = static_cast<int>(code);
  error.reason = ErrorText(error.code);
  return false;
}

HANDLE StandardHandle(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

bool WriteStandard(StandardStream stream, const char* data, std::size_t size, SystemError& error) {
  const HANDLE handle = StandardHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return size == 0 || Failed(error, ERROR_INVALID_HANDLE);
  }
  while (size > 0) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr)) return Failed(error, GetLastError());
    if (written == 0) return Failed(error, ERROR_WRITE_FAULT);
    data += written;
    size -= written;
  }
  return true;
}

bool WriteText(StandardStream stream, const std::string& text, SystemError& error) {
  const std::wstring wide = ToUtf16(text);
  const HANDLE handle = StandardHandle(stream);
  DWORD mode = 0;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    // In pieces the oldest consoles take, never between the two halves of a surrogate pair.
    for (std::size_t at = 0; at < wide.size();) {
      std::size_t chunk = wide.size() - at < 8192 ? wide.size() - at : 8192;
      if (at + chunk < wide.size() && IS_HIGH_SURROGATE(wide[at + chunk - 1])) --chunk;
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(chunk), &written, nullptr)) {
        return Failed(error, GetLastError());
      }
      if (written == 0) return Failed(error, ERROR_WRITE_FAULT);
      at += written;
    }
    return true;
  }
  const UINT console = GetConsoleOutputCP();
  const std::string bytes = Encode(wide, console != 0 ? console : GetOEMCP());
  return WriteStandard(stream, bytes.data(), bytes.size(), error);
}

bool IsTerminal(StandardStream stream) {
  const HANDLE handle = StandardHandle(stream);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// A process has one console at most.
bool ShareTerminal() {
  return IsTerminal(StandardStream::kOutput) && IsTerminal(StandardStream::kError);
}

bool CloseStandardOutput(SystemError&) { return true; }

}  // namespace platform
