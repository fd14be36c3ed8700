// The user's language on Linux: gettext, from the catalog installed beside the executable.

#include <libintl.h>

#include <clocale>

#include "cli/Translate.h"
#include "platform/Process.h"

namespace cli {

void SetUpLanguage() {
  // Only what vornexgen uses of the locale: its code set, for the names it shows and gettext's
  // conversions, and its language. The other categories would each be loaded for nothing.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  // share/locale of the prefix that bin/vornexgen was installed to, wherever that is; the build
  // tree has the same layout.
  const std::string self = platform::ExecutablePath("");
  const std::size_t slash = self.rfind('/');
  const std::string localeDir =
      slash == std::string::npos ? VORNEX_LOCALEDIR : self.substr(0, slash) + "/../share/locale";
  bindtextdomain("vornexgen", localeDir.c_str());
  textdomain("vornexgen");
}

std::string Tr(const char* english) { return gettext(english); }

std::string TrPlural(const char* singular, const char* plural, std::size_t count) {
  return ngettext(singular, plural, static_cast<unsigned long>(count));
}

}  // namespace cli
