// A name or path that a generation read, as the user is shown it.

#include "texts/Shown.h"

#include "platform/FileSystem.h"
#include "texts/Printable.h"

namespace texts {

std::string Shown(const std::string& systemText) {
  return Printable(platform::ShownText(systemText));
}

}  // namespace texts
