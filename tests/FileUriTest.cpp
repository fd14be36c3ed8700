#include <gtest/gtest.h>

#include "platform/FileSystem.h"
#include "platform/FileUri.h"

namespace platform {
namespace {

struct UriCase {
  const char* uri;
  bool local;
  const char* path;  // as POSIX has it; on Windows with its separators
};

TEST(FileUriTest, LocalFileUrisGiveTheirPathAndOthersNone) {
  const UriCase rows[] = {
      {"file:///tmp/with%20space", true, "/tmp/with space"},
      {"file://localhost/a/b", true, "/a/b"},
      {"FILE:///a", true, "/a"},                                          // schemes ignore case
      {"file:///%E5%9B%BE%E7%BA%B8", true, "/\xE5\x9B\xBE\xE7\xBA\xB8"},  // UTF-8, escaped
      {"file:///50%25%20done", true, "/50% done"},
      {"file:///a%2fb", true, "/a/b"},
      {"file:///a?query#part", true, "/a"},
      {"file:///%FF", true, "/\xFF"},  // a byte that is no UTF-8 is still a name's byte
      {"file://server/share", false, ""},
      {"file://localhostx/a", false, ""},
      {"file:///a%2", false, ""},  // an escape cut short
      {"file:///a%zz", false, ""},
      {"file:///a%00b", false, ""},  // no path holds a NUL
      {"file:relative", false, ""},
      {"file://", false, ""},
      {"http://host/a", false, ""},
  };
  for (const auto& row : rows) {
    std::string path = "unchanged";
    EXPECT_EQ(PathFromFileUri(row.uri, path), row.local) << row.uri;
    if (!row.local) {
      EXPECT_EQ(path, "unchanged") << row.uri;
      continue;
    }
    std::string expected = row.path;
    if (kPathSeparator == '\\') {
      for (char& c : expected) c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(path, expected) << row.uri;
  }
}

TEST(FileUriTest, OnlyTheFileSchemeIsAUri) {
  EXPECT_TRUE(IsFileUri("file:///a"));
  EXPECT_TRUE(IsFileUri("File:x"));
  EXPECT_FALSE(IsFileUri("/home/file:///a"));
  EXPECT_FALSE(IsFileUri("files"));
  EXPECT_FALSE(IsFileUri("http://a"));
}

#ifdef _WIN32
TEST(FileUriTest, WindowsDriveLettersLoseTheLeadingSlash) {
  std::string path;
  ASSERT_TRUE(PathFromFileUri("file:///C:/My%20Drawings", path));
  EXPECT_EQ(path, "C:\\My Drawings");
}
#endif

}  // namespace
}  // namespace platform
