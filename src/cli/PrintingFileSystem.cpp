// --print's file system: searches the real directory, and writes to standard output.

#include "cli/PrintingFileSystem.h"

#include "platform/Process.h"

namespace cli {

namespace {

using platform::StandardStream;

// The program file, written to standard output and committed as it is closed.
class StandardOutput final : public platform::ReplacementFile {
 public:
  bool Write(const char* data, std::size_t size, platform::SystemError& error) override {
    return platform::WriteStandard(StandardStream::kOutput, data, size, error);
  }
  bool Close(platform::SystemError& error) override { return platform::CloseStandardOutput(error); }
  bool Commit(platform::SystemError&) override { return true; }
};

}  // namespace

bool PrintingFileSystem::ReadCurrentDirectory(std::string& directory,
                                              platform::SystemError& error) {
  return m_real.ReadCurrentDirectory(directory, error);
}

std::string PrintingFileSystem::ShortCurrentDirectory() { return m_real.ShortCurrentDirectory(); }

std::unique_ptr<platform::DirectorySearch> PrintingFileSystem::FindEntries(
    const char* pattern, platform::SystemError& error) {
  return m_real.FindEntries(pattern, error);
}

std::unique_ptr<platform::Folder> PrintingFileSystem::OpenCurrentDirectory(
    platform::SystemError& error) {
  return m_real.OpenCurrentDirectory(error);
}

std::unique_ptr<platform::ReplacementFile> PrintingFileSystem::CreateReplacement(
    const char*, platform::SystemError&) {
  return std::make_unique<StandardOutput>();
}

}  // namespace cli
