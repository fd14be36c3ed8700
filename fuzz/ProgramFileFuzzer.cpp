// The generator and the program file's writer on arbitrary directory texts and names, over an
// in-memory file system: whatever the names hold, the file reads back as the format (seven lines a
// block, the trailer last, no line the input injected), and exactly the unsafe names are left out.
// Input: the directory text, then the names, separated by NUL bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "programfile/WriteProgramFile.h"

namespace {

// A trap, unlike assert(), stays in builds with NDEBUG and stops the process at once, which the
// fuzzer records as a crash on the current input.
void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The rule stated a second time, apart from the generator's own check, so that the two are held
// against each other. The cast matters where char is signed: 0xC3 would be -61, below 0x20, and
// every non-ASCII name would count as unsafe.
bool Unsafe(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// Serves the names in the order given, whatever pattern is asked for, and keeps the result in
// memory. The two public members change only in a replacement's Commit, so committed still being
// false shows that nothing was put in place.
class MemoryFileSystem final : public platform::FileSystem {
 public:
  MemoryFileSystem(std::string directory, std::vector<std::string> names)
      : m_directory(std::move(directory)), m_names(std::move(names)) {}

  std::string written;
  bool committed = false;

  bool ReadCurrentDirectory(std::string& directory, platform::SystemError&) override {
    directory = m_directory;
    return true;
  }
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char*,
                                                         platform::SystemError&) override {
    return std::make_unique<Search>(m_names);
  }
  // One folder only: the fuzzed bytes are names, not a tree.
  std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override {
    error = {1, "no tree here"};
    return nullptr;
  }
  bool MayReplace(const char*, platform::SystemError&) override { return true; }
  std::unique_ptr<platform::ReplacementFile> CreateReplacement(const char*,
                                                               platform::SystemError&) override {
    return std::make_unique<File>(*this);
  }

 private:
  class Search final : public platform::DirectorySearch {
   public:
    explicit Search(const std::vector<std::string>& names) : m_names(names) {}
    // False with the error left untouched is the end of the list; this search has no failure to
    // report.
    bool Next(std::string& name, platform::SystemError&) override {
      if (m_next == m_names.size()) return false;
      name = m_names[m_next++];
      return true;
    }

   private:
    // Refers to the file system's own list, so a search must not outlive the file system that made
    // it.
    const std::vector<std::string>& m_names;
    std::size_t m_next = 0;
  };

  // Bytes gather here and reach the file system only on Commit; a replacement dropped before that
  // leaves no trace there.
  class File final : public platform::ReplacementFile {
   public:
    explicit File(MemoryFileSystem& fileSystem) : m_fileSystem(fileSystem) {}
    bool Write(const char* data, std::size_t size, platform::SystemError&) override {
      m_bytes.append(data, size);
      return true;
    }
    bool Close(platform::SystemError&) override { return true; }
    bool Commit(platform::SystemError&) override {
      m_fileSystem.written = m_bytes;
      m_fileSystem.committed = true;
      return true;
    }

   private:
    MemoryFileSystem& m_fileSystem;
    std::string m_bytes;
  };

  std::string m_directory;
  std::vector<std::string> m_names;
};

// Splits at each CR LF and drops it: "ab\r\ncd\r\n" has ends at 2 and 6, giving "ab" and "cd", and
// start reaches the size, 8. An empty file gives no lines.
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    Require(end != std::string::npos);  // every line ends in CR LF
    lines.push_back(file.substr(start, end - start));
    // The split took the first CR LF, so what could remain is a lone CR or LF, which some readers
    // would take for a line end.
    Require(lines.back().find_first_of("\r\n") == std::string::npos);
    start = end + 2;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Starts with one empty part, so that empty input still has a directory text. The bytes d, NUL,
  // a, NUL give the directory "d" and the names "a" and "", since each NUL opens a new part.
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back() += static_cast<char>(data[i]);
    }
  }
  const std::string directory = parts.front();
  const std::vector<std::string> names(parts.begin() + 1, parts.end());
  MemoryFileSystem fileSystem(directory, names);

  const programfile::Report report = programfile::WriteProgramFile(fileSystem);

  // Tested before the names: every path written would hold the directory, so its failure is
  // expected whatever they are, even with none.
  if (Unsafe(directory)) {
    Require(report.failedStep == programfile::Step::kUnsafeDirectory);
    Require(!fileSystem.committed);
    return 0;
  }
  std::vector<std::string> written;
  std::vector<std::string> leftOut;
  // Both lists keep the input's order, which the comparisons by index below depend on. Names
  // without the .asc ending count as well, as the search hands over all it has.
  for (const auto& name : names) (Unsafe(name) ? leftOut : written).push_back(name);
  // With no names at all this does not apply: the file is then written, with the notice in place
  // of blocks.
  if (written.empty() && !leftOut.empty()) {
    // Drawings found and none of them writable: the notice would stand for them, so nothing is.
    Require(report.failedStep == programfile::Step::kNothingWritable);
    Require(!fileSystem.committed);
    Require(report.leftOut.count == leftOut.size());
    return 0;
  }
  Require(report.Succeeded() && fileSystem.committed);
  Require(report.leftOut.count == leftOut.size());
  // The count covers all names left out, while the list itself stops at its cap, so only the first
  // ones can be compared.
  Require(report.leftOut.size() == std::min(leftOut.size(), programfile::Report::kMaxNamesKept));
  for (std::size_t i = 0; i < report.leftOut.size(); ++i) {
    Require(report.leftOut[i].name == leftOut[i]);
  }
  Require(report.drawingCount == written.size());

  const std::vector<std::string> lines = Lines(fileSystem.written);
  // Two drawings make a body of 14 lines and a file of 16, with the trailer at indexes 14 and 15;
  // no drawings make 1 and 3. A line injected through a name would break this total.
  const std::size_t body = written.empty() ? 1 : written.size() * 7;
  Require(lines.size() == body + 2);
  Require(lines[body] == "E : END" && lines[body + 1] == "E : **** END OF SESSION ****");
  if (written.empty()) {
    Require(lines[0] ==
            "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD"
            "asc\xCE\xC4\xBC\xFE");
    return 0;
  }
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string* block = &lines[i * 7];
    Require(block[0] == "X: FY");
    Require(block[1] == "K: N \"" + directory + "/" + written[i] + "\"");
    Require(block[2] == "K: ^@" && block[3] == "K: N" && block[4] == "X: FX" &&
            block[5] == "K: GF" && block[6] == "K: ^@");
  }
  return 0;
}
