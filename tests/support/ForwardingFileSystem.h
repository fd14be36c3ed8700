#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace testsupport {

// The running system's file calls, every one passed on: a fake overrides only the answers its
// test makes up, and everything else stays real.
class ForwardingFileSystem : public platform::FileSystem {
 public:
  bool ReadCurrentDirectory(std::string& directory, platform::SystemError& error) override {
    return m_real.ReadCurrentDirectory(directory, error);
  }
  std::string ShortCurrentDirectory() override { return m_real.ShortCurrentDirectory(); }
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern,
                                                         platform::SystemError& error) override {
    return m_real.FindEntries(pattern, error);
  }
  std::unique_ptr<platform::Folder> OpenCurrentDirectory(platform::SystemError& error) override {
    return m_real.OpenCurrentDirectory(error);
  }
  bool MayReplace(const char* name, platform::SystemError& error) override {
    return m_real.MayReplace(name, error);
  }
  platform::TargetKind KindOfTarget(const char* name) override { return m_real.KindOfTarget(name); }
  std::unique_ptr<platform::ReplacementFile> CreateReplacement(
      const char* name, platform::SystemError& error) override {
    return m_real.CreateReplacement(name, error);
  }

 protected:
  platform::FileSystem& m_real = platform::SystemFileSystem();
};

}  // namespace testsupport
