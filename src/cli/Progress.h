// The line that tells how far a long walk has come, redrawn in place on the terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "programfile/WriteProgramFile.h"

namespace cli {

/// The columns `text` takes on a terminal: two for each character of the wide scripts (Chinese
/// among them), none for a combining mark, one for any other character and for each byte that is
/// no part of a character. In the locale's code set where the C library's wide characters are
/// Unicode, in UTF-8 elsewhere (Windows), as each is the terminal's.
std::size_t Columns(std::string_view text);

/// One line on a terminal, redrawn in place, for a walk long enough that the user would wonder:
/// never where standard error is a file or a pipe, nor where it would land among the bytes that
/// --print puts on the same terminal.
class ProgressShown {
 public:
  explicit ProgressShown(bool printing);
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;
  ~ProgressShown() { Clear(); }

  /// Shows `progress`, at most every so often; always true: it never stops the walk.
  bool operator()(const programfile::Progress& progress);

  /// Before anything else is said on the terminal.
  void Clear();

 private:
  std::string Clearing() const { return "\r" + std::string(m_width, ' ') + "\r"; }
  void Show(const std::string& text);

  bool m_shown;
  std::chrono::steady_clock::time_point m_next;
  std::size_t m_width = 0;
};

}  // namespace cli
