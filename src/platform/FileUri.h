#pragma once

// "file" URIs, as file managers pass folders, taken back to local paths.

#include <string>

namespace platform {

/// Whether `argument` is a URI of the "file" scheme, as some file managers pass a folder.
bool IsFileUri(const std::string& argument);

/// The local path a "file" URI names: "file:///path" or "file://localhost/path", with its
/// percent escapes decoded, on Windows "file:///C:/path" as C:\path. False for any other host
/// (the file lies on another machine), for an escape that is not two hexadecimal digits, and for
/// one that decodes to a NUL byte, which no path can hold.
bool PathFromFileUri(const std::string& uri, std::string& path);

}  // namespace platform
