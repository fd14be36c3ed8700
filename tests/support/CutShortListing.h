/*
 * Wraps a real directory search so that it breaks off with a chosen error after a set number of
 * calls. ListingFailsAfter lets the system open each search and puts a CutShortSearch with a fresh
 * count around it; what is asked about the current entry still goes to the real search.
 */
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "support/ForwardingFileSystem.h"

namespace testsupport {

// A listing that fails part-way cannot be had from a real file system on cue; everything else
// here is real.
class CutShortSearch final : public platform::DirectorySearch {
 public:
  CutShortSearch(std::unique_ptr<platform::DirectorySearch> real, std::size_t entries,
                 int code = EIO)
      : m_real(std::move(real)), m_left(entries), m_code(code) {}
  bool Next(std::string& name, platform::SystemError& error) override {
    if (m_left == 0) {
      error = {m_code, "made up"};
      return false;
    }
    // Counts the calls passed on, not the entries found: with 2, two calls reach the real search
    // and the third fails, as does each later one, since the count stays at 0.
    --m_left;
    return m_real->Next(name, error);
  }
  bool NameIsExact() const override { return m_real->NameIsExact(); }
  std::string ShortName() const override { return m_real->ShortName(); }
  bool Matches() const override { return m_real->Matches(); }
  bool IsSubfolder() const override { return m_real->IsSubfolder(); }

 private:
  std::unique_ptr<platform::DirectorySearch> m_real;
  std::size_t m_left;
  int m_code;
};

class ListingFailsAfter final : public ForwardingFileSystem {
 public:
  explicit ListingFailsAfter(std::size_t entries) : m_entries(entries) {}
  std::unique_ptr<platform::DirectorySearch> FindEntries(const char* pattern,
                                                         platform::SystemError& error) override {
    auto real = m_real.FindEntries(pattern, error);
    return real ? std::make_unique<CutShortSearch>(std::move(real), m_entries) : nullptr;
  }

 private:
  std::size_t m_entries;
};

}  // namespace testsupport
