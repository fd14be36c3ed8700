#pragma once

// The names of temporary files, beside the file each one is to replace.

#include <string>

namespace platform {

/// "<name>.XXXXXX.tmp" with six random letters or digits from `letters`: a name beside `name`
/// that ends in ".tmp", so it never matches the drawings' pattern.
std::string TemporaryName(const std::string& name, const char* letters);

}  // namespace platform
