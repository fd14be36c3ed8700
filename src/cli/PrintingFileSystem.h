// --print's file system: the real one to read, standard output to write the program file to.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace cli {

/// The program file's bytes on standard output: the real directory is searched, and nothing in it
/// is created, replaced or removed.
class PrintingFileSystem final : public platform::FileSystem {
 public:
  bool ReadCurrentDirectory(std::string& directory, platform::SystemError& error) override;
  std::string ShortCurrentDirectory() override;
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern,
                                                         platform::SystemError& error) override;
  std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override;
  bool MayReplace(const char*, platform::SystemError&) override { return true; }
  std::unique_ptr<platform::ReplacementFile> CreateReplacement(const char*,
                                                               platform::SystemError&) override;

 private:
  platform::FileSystem& m_real = platform::SystemFileSystem();
};

}  // namespace cli
