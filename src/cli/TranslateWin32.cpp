// The user's language on Windows: Chinese from the executable's string table where the console
// shows code page 936, English elsewhere; in UTF-8, as every text the program shows.

#include <windows.h>

#include <cstring>

#include "cli/Translate.h"
#include "platform/WideText.h"

namespace cli {
namespace {

struct Entry {
  const char* english;
  UINT id;
};

const Entry kCatalog[] = {
#include "CliStrings.h"
};

bool g_chinese = false;

std::string Lookup(const char* english) {
  if (!g_chinese) return english;
  for (const Entry& entry : kCatalog) {
    if (std::strcmp(entry.english, english) != 0) continue;
    wchar_t text[4096];
    const int length = LoadStringW(GetModuleHandleA(nullptr), entry.id, text, 4096);
    if (length <= 0) break;
    return platform::ToUtf8(std::wstring_view(text, static_cast<std::size_t>(length)));
  }
  return english;
}

}  // namespace

void SetUpLanguage() {
  // Without a console of its own (started from elsewhere, output redirected), the code page a
  // console would take, the OEM one.
  const UINT codePage = GetConsoleOutputCP();
  g_chinese = (codePage != 0 ? codePage : GetOEMCP()) == 936;
}

std::string Tr(const char* english) { return Lookup(english); }

std::string TrPlural(const char* singular, const char* plural, std::size_t count) {
  // Chinese has one form, listed under the singular.
  return g_chinese ? Lookup(singular) : count == 1 ? singular : plural;
}

}  // namespace cli
