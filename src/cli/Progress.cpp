// The progress line of a long walk, and the columns a line takes on a terminal.

#include "cli/Progress.h"

#include <algorithm>
#include <cwchar>

#include "cli/Messages.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

namespace cli {

namespace {

constexpr std::chrono::milliseconds kQuietFirst{500};
constexpr std::chrono::milliseconds kBetween{200};

using platform::StandardStream;

#if !defined(__STDC_ISO_10646__)
// The columns of one code point, by the ranges of the wide scripts and the combining marks.
std::size_t CodePointColumns(unsigned codePoint) {
  const bool combining = (codePoint >= 0x0300 && codePoint <= 0x036F) ||
                         (codePoint >= 0x1AB0 && codePoint <= 0x1AFF) ||
                         (codePoint >= 0x1DC0 && codePoint <= 0x1DFF) ||
                         (codePoint >= 0x20D0 && codePoint <= 0x20FF) ||
                         (codePoint >= 0xFE20 && codePoint <= 0xFE2F);
  if (combining) return 0;
  const bool wide = codePoint >= 0x1100 && (codePoint <= 0x115F || codePoint >= 0x2E80) &&
                    !(codePoint >= 0xD7A4 && codePoint <= 0xF8FF) && codePoint <= 0x3FFFD;
  return wide ? 2 : 1;
}

// The length of the UTF-8 sequence at the start of `text`, or 0 where it is none.
std::size_t SequenceLength(std::string_view text, unsigned& codePoint) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || length > text.size()) return 0;
  codePoint = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0u) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  return length;
}
#endif

}  // namespace

std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
#if defined(__STDC_ISO_10646__)
  // Counted in the locale's own code set (GBK where the locale is zh_CN.GBK), as the terminal
  // shows what gettext gave in it.
  std::mbstate_t state{};
  for (std::size_t at = 0; at < text.size();) {
    wchar_t c = 0;
    const std::size_t length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
    if (length == 0 || length == static_cast<std::size_t>(-1) ||
        length == static_cast<std::size_t>(-2)) {
      // A byte that is no character: the terminal shows it as one, at best.
      ++columns;
      ++at;
      state = std::mbstate_t{};
      continue;
    }
    const int width = wcwidth(c);
    columns += width < 0 ? 1 : static_cast<std::size_t>(width);
    at += length;
  }
#else
  for (std::size_t at = 0; at < text.size();) {
    unsigned codePoint = 0;
    const std::size_t length = SequenceLength(text.substr(at), codePoint);
    columns += length == 0 ? 1 : CodePointColumns(codePoint);
    at += length == 0 ? 1 : length;
  }
#endif
  return columns;
}

ProgressShown::ProgressShown(bool printing)
    : m_shown(platform::IsTerminal(StandardStream::kError) &&
              !(printing && platform::ShareTerminal())),
      m_next(std::chrono::steady_clock::now() + kQuietFirst) {}

bool ProgressShown::operator()(const programfile::Progress& progress) {
  if (!m_shown) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now < m_next) return true;
  m_next = now + kBetween;
  // Spaces rather than an escape to clear what a longer line left: the consoles of older
  // Windows know no escapes.
  std::string line = ProgressLine(progress);
  // Counted in bytes, a Chinese line's spaces would run past the line's end and wrap.
  const std::size_t width = Columns(line);
  if (width < m_width) line.append(m_width - width, ' ');
  // A signal that ends us clears the line too, as far as the longer of the two reaches: the
  // shell's prompt must not start at its end.
  m_width = std::max(width, m_width);
  platform::SayOnSignal(Clearing());
  m_width = width;
  Show("\r" + line);
  platform::SayOnSignal(Clearing());
  return true;
}

void ProgressShown::Clear() {
  if (m_width == 0) return;
  Show(Clearing());
  m_width = 0;
  platform::SayOnSignal("");
}

void ProgressShown::Show(const std::string& text) {
  platform::SystemError ignored;  // a terminal that takes no progress takes the result yet
  if (!platform::WriteText(StandardStream::kError, text, ignored)) m_shown = false;
}

}  // namespace cli
