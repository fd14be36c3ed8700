// Prints the short (8.3) form of each path given, as GetShortPathNameW gives it, in the ANSI code
// page: what the system itself says, for the tests to hold the program file against.
// Usage: ShortPath PATH... (paths in the ANSI code page)

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    wchar_t longPath[32768];
    wchar_t shortPath[32768];
    if (MultiByteToWideChar(CP_ACP, 0, argv[i], -1, longPath, 32768) == 0) return 1;
    if (GetShortPathNameW(longPath, shortPath, 32768) == 0) return 1;
    char ansi[65536];
    if (WideCharToMultiByte(CP_ACP, 0, shortPath, -1, ansi, sizeof ansi, nullptr, nullptr) == 0) {
      return 1;
    }
    std::printf("%s\n", ansi);
  }
  return 0;
}
