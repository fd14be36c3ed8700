// What Ctrl+C or the console's closing does first on Windows: say the text SayOnSignal() was
// given, from the console's control handler.

#include <windows.h>

#include <string>

#include "platform/Process.h"
#include "platform/WideText.h"

namespace platform {

namespace {

// Read by the console's control handler, which runs on a thread of its own.
CRITICAL_SECTION g_farewellLock;
std::wstring* g_farewell = nullptr;

BOOL WINAPI SayFarewell(DWORD) {
  EnterCriticalSection(&g_farewellLock);
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (g_farewell != nullptr && !g_farewell->empty()) {
    WriteConsoleW(handle, g_farewell->data(), static_cast<DWORD>(g_farewell->size()), &written,
                  nullptr);
  }
  LeaveCriticalSection(&g_farewellLock);
  return FALSE;  // the next handler, the system's, ends the process
}

}  // namespace

void SayOnSignal(const std::string& text) {
  static const bool installed = [] {
    InitializeCriticalSection(&g_farewellLock);
    g_farewell = new std::wstring;
    return SetConsoleCtrlHandler(SayFarewell, TRUE) != 0;
  }();
  (void)installed;
  const std::wstring wide = ToUtf16(text);
  EnterCriticalSection(&g_farewellLock);
  *g_farewell = wide;
  LeaveCriticalSection(&g_farewellLock);
}

}  // namespace platform
