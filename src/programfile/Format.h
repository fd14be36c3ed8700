// The bytes of the program file that I-Deas runs. Every line ends in CR LF on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace programfile {

inline constexpr char kOutputFileName[] = "vornex.prg";
inline constexpr char kSearchPattern[] = "*.asc";

// A drawing block is kBlockHead, the directory, the separator, the name and kBlockTail.
inline constexpr std::string_view kBlockHead =
    "X: FY\r\n"
    "K: N \"";
inline constexpr std::string_view kBlockTail =
    "\"\r\n"
    "K: ^@\r\n"
    "K: N\r\n"
    "X: FX\r\n"
    "K: GF\r\n"
    "K: ^@\r\n";

inline constexpr std::string_view kTrailer =
    "E : END\r\n"
    "E : **** END OF SESSION ****\r\n";

// "没有找到asc文件" in GBK, the code page of the systems I-Deas runs on.
inline constexpr std::string_view kNoDrawingsNotice =
    "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD"
    "asc"
    "\xCE\xC4\xBC\xFE"
    "\r\n";

/// Appends the block that names the drawing `directory` + `separator` + `name`. The separator is
/// written even when the directory already ends in one, as at a drive's or file system's root.
void AppendDrawingBlock(std::string& out, std::string_view directory, char separator,
                        std::string_view name);

/// The blocks of the drawings of one directory, as AppendDrawingBlock writes them: what comes
/// before the name is put together once, not for every drawing.
class DrawingBlocks {
 public:
  DrawingBlocks(std::string_view directory, char separator);
  void Append(std::string& out, std::string_view name) const;

 private:
  std::string m_head;
};

/// The first byte of `text` that the quoted path of a drawing block cannot carry: a double quote
/// would end the path early and a control byte (CR and LF among them) would start a new command.
std::optional<unsigned char> FindUnsafeByte(std::string_view text);

/// Whether I-Deas takes `text` in a path: it accepts no space and nothing beyond printable ASCII,
/// which rules out Chinese names. The file carries such a path all the same.
bool IdeasAccepts(std::string_view text);

/// Whether `text` has no unsafe byte and I-Deas takes it: printable ASCII but the space and the
/// double quote, which is what most names are, told in one pass.
bool IsPlain(std::string_view text);

}  // namespace programfile
