// The floor for vornexgen's time: list the working directory once and write the same bytes to
// vornex.prg, with nothing else (no temporary file, no sync, no checks of names). With --durable
// it writes them aside, syncs and renames, as any replacement that survives a crash must: that
// shows what the disk's sync costs apart from vornexgen's own work.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

bool IsDrawing(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, ".asc") == 0;
}

void Flush(int fd, std::string& buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t written = write(fd, buffer.data() + done, buffer.size() - done);
    if (written <= 0) _exit(1);
    done += static_cast<std::size_t>(written);
  }
  buffer.clear();
}

}  // namespace

int main(int argc, char** argv) {
  const bool durable = argc > 1 && std::strcmp(argv[1], "--durable") == 0;
  const char* target = durable ? "vornex.prg.floor.tmp" : "vornex.prg";
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return 1;
  const int fd = open(target, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  DIR* dir = opendir(".");
  if (fd < 0 || dir == nullptr) return 1;
  std::string buffer;
  buffer.reserve(1 << 16);
  bool any = false;
  while (const dirent* entry = readdir(dir)) {
    if (!IsDrawing(entry->d_name)) continue;
    any = true;
    buffer += "X: FY\r\nK: N \"";
    buffer += directory;
    buffer += '/';
    buffer += entry->d_name;
    buffer += "\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n";
    if (buffer.size() >= (1 << 16)) Flush(fd, buffer);
  }
  if (!any)
    buffer +=
        "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD"
        "asc\xCE\xC4\xBC\xFE\r\n";
  buffer += "E : END\r\nE : **** END OF SESSION ****\r\n";
  Flush(fd, buffer);
  closedir(dir);
  if (durable && fsync(fd) != 0) return 1;
  if (close(fd) != 0) return 1;
  return durable && rename(target, "vornex.prg") != 0 ? 1 : 0;
}
