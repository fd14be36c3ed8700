// The names of temporary files, beside the file each one is to replace.

#include "platform/TemporaryName.h"

#include <cstring>
#include <random>

namespace platform {

std::string TemporaryName(const std::string& name, const char* letters) {
  static std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, std::strlen(letters) - 1);
  std::string temp = name + '.';
  for (int i = 0; i < 6; ++i) temp += letters[pick(random)];
  return temp + ".tmp";
}

}  // namespace platform
