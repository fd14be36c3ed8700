// The floor for vornexgen -r: walk the tree as find does (readdir, a stat only where the entry's
// type is not given), a folder's drawings before its subfolders, and write the same bytes through
// one buffered stream to a file that is synced and put in place by rename.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The length test comes first: for a name shorter than four bytes the pointer to the suffix would
// lie before its start. Letter case is ignored, so "A.ASC" counts too.
bool IsDrawing(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".asc") == 0;
}

// A folder on the way from the top to the one being listed. Its descriptor stays open until its
// last subfolder has been tried, since they are opened relative to it; next is the index of the
// first one not yet tried.
struct Level {
  int fd;
  std::string path;
  std::vector<std::string> subfolders;
  std::size_t next = 0;
};

}  // namespace

int main() {
  char top[4096];
  if (getcwd(top, sizeof top) == nullptr) return 1;
  const int out = open("vornex.prg.floor.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return 1;
  std::string buffer;
  buffer.reserve(1 << 16);
  const auto flush = [&] {
    for (std::size_t done = 0; done < buffer.size();) {
      const ssize_t written = write(out, buffer.data() + done, buffer.size() - done);
      if (written <= 0) _exit(1);
      done += static_cast<std::size_t>(written);
    }
    buffer.clear();
  };
  bool any = false;
  std::vector<Level> levels;
  int fd = open(".", O_RDONLY | O_DIRECTORY);
  std::string path = top;
  while (fd >= 0) {
    Level level{fd, path, {}};
    // closedir() closes the descriptor its stream holds, so the stream gets a duplicate and fd
    // stays open for the openat() calls below.
    DIR* dir = fdopendir(dup(fd));
    if (dir == nullptr) return 1;
    while (const dirent* entry = readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      bool folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat status;
        // A link to a folder is not followed, just as DT_DIR does not cover it; an entry that
        // cannot be examined counts as no folder.
        folder = fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
      }
      if (folder) level.subfolders.emplace_back(name);
      if (!IsDrawing(name)) continue;
      any = true;
      buffer += "X: FY\r\nK: N \"";
      buffer += path;
      buffer += '/';
      buffer += name;
      buffer += "\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n";
      if (buffer.size() >= (1 << 16)) flush();
    }
    closedir(dir);
    levels.push_back(std::move(level));
    fd = -1;
    // Finds the next folder to list, depth first. With subfolders a and b, a and all below it are
    // finished and popped before b is opened. A subfolder that fails to open leaves fd negative
    // and is passed over; once no level is left, fd stays -1 and ends the outer loop.
    while (!levels.empty() && fd < 0) {
      Level& parent = levels.back();
      if (parent.next == parent.subfolders.size()) {
        close(parent.fd);
        levels.pop_back();
        continue;
      }
      const std::string& name = parent.subfolders[parent.next++];
      fd = openat(parent.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      path = parent.path + '/' + name;
    }
  }
  if (!any)
    buffer +=
        "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD"
        "asc\xCE\xC4\xBC\xFE\r\n";
  buffer += "E : END\r\nE : **** END OF SESSION ****\r\n";
  flush();
  // Synced before the rename, so that after a crash the final name does not stand for bytes that
  // never reached the disk.
  if (fsync(out) != 0 || close(out) != 0) return 1;
  return rename("vornex.prg.floor.tmp", "vornex.prg") != 0 ? 1 : 0;
}
