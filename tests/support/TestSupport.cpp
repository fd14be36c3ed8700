/*
 * Holds the helpers that need no platform call: whole-file binary I/O that throws on failure,
 * marker substitution and the CI check.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Flushes here so that a failed write throws; the destructor would swallow it.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Filled(std::string text,
                   std::initializer_list<std::pair<std::string_view, std::string_view>> markers) {
  for (const auto& [marker, value] : markers) {
    // The search resumes after the inserted value, so a value containing its own marker is not
    // expanded again. Markers must not be empty.
    for (auto at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + value.size())) {
      text.replace(at, marker.size(), value);
    }
  }
  return text;
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace testsupport
