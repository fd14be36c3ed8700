/*
 * Pins the text of the program file byte for byte, then the checks that decide which names may go
 * into it. The first tests build output in memory from AppendDrawingBlock and the fixed notice and
 * trailer, and compare it with literal bytes. The later ones feed single bytes to FindUnsafeByte
 * and IdeasAccepts, and last hold IsPlain to the combined answer of those two. No test touches the
 * disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "programfile/Format.h"

namespace programfile {
namespace {

// Two drawings of D:\DWG, as a Windows build lists them: the file I-Deas is known to accept.
TEST(FormatTest, TwoDrawingBlocksAndTrailerAreTheKnownBytes) {
  std::string file;
  AppendDrawingBlock(file, "D:\\DWG", '\\', "A1.asc");
  AppendDrawingBlock(file, "D:\\DWG", '\\', "B2.asc");
  file.append(kTrailer);

  EXPECT_EQ(file,
            "X: FY\r\nK: N \"D:\\DWG\\A1.asc\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n"
            "X: FY\r\nK: N \"D:\\DWG\\B2.asc\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n"
            "E : END\r\nE : **** END OF SESSION ****\r\n");
  // Each block is 63 bytes with these 13-byte paths, and the trailer is 39: 2 * 63 + 39 = 165.
  EXPECT_EQ(file.size(), 165u);
}

TEST(FormatTest, NoDrawingsFileIsTheGbkNoticeAndTrailer) {
  const std::string file = std::string(kNoDrawingsNotice) + std::string(kTrailer);

  EXPECT_EQ(file,
            "\xC3\xBB\xD3\xD0\xD5\xD2\xB5\xBD\x61\x73\x63\xCE\xC4\xBC\xFE\r\n"
            "E : END\r\nE : **** END OF SESSION ****\r\n");
  // The notice is 15 bytes of GBK text and a CRLF, so 17 + 39 for the trailer = 56.
  EXPECT_EQ(file.size(), 56u);
}

TEST(FormatTest, SeparatorIsWrittenEvenAfterARootDirectory) {
  std::string windowsRoot;
  AppendDrawingBlock(windowsRoot, "C:\\", '\\', "A1.asc");
  EXPECT_NE(windowsRoot.find("K: N \"C:\\\\A1.asc\"\r\n"), std::string::npos);

  std::string posixRoot;
  AppendDrawingBlock(posixRoot, "/", '/', "A1.asc");
  EXPECT_NE(posixRoot.find("K: N \"//A1.asc\"\r\n"), std::string::npos);
}

struct UnsafeByteCase {
  // Also the suffix of the test's name, so it must be unique and hold only letters and digits.
  const char* label;
  std::string text;
  // An int, so that -1 stays apart from every byte value, 0x00 and 0xFF included.
  int expected;  // the byte, or -1 for none
};

class FindUnsafeByteTest : public testing::TestWithParam<UnsafeByteCase> {};

TEST_P(FindUnsafeByteTest, FindsTheFirstByteAQuotedPathCannotCarry) {
  const auto found = FindUnsafeByte(GetParam().text);
  EXPECT_EQ(found ? *found : -1, GetParam().expected);
}

// The Nul row passes its length, 7, because a string built from the bare literal would end at the
// NUL and hold just "a". FirstOfSeveral has a line feed before a quote and expects the line feed:
// position decides.
INSTANTIATE_TEST_SUITE_P(
    Names, FindUnsafeByteTest,
    testing::Values(UnsafeByteCase{"Plain", "A1.asc", -1},
                    UnsafeByteCase{"Spaces", "front view 2.asc", -1},
                    UnsafeByteCase{"Utf8Chinese", "\xE5\x9B\xBE\xE7\xBA\xB8.asc", -1},
                    UnsafeByteCase{"GbkChinese", "\xCD\xBC\xD6\xBD.asc", -1},
                    UnsafeByteCase{"InvalidUtf8", "\xFF\xFE\x80.asc", -1},
                    UnsafeByteCase{"PunctuationAndTilde", "a'b`c~$!&;|<>.asc", -1},
                    UnsafeByteCase{"DoubleQuote", "a\"b.asc", '"'},
                    UnsafeByteCase{"LineFeed", "a\nK: N.asc", '\n'},
                    UnsafeByteCase{"CarriageReturn", "a\rb.asc", '\r'},
                    UnsafeByteCase{"Tab", "a\tb.asc", '\t'},
                    UnsafeByteCase{"Nul", std::string("a\0b.asc", 7), 0x00},
                    UnsafeByteCase{"Escape", "\x1B[31m.asc", 0x1B},
                    UnsafeByteCase{"UnitSeparator", "\x1F.asc", 0x1F},
                    UnsafeByteCase{"Delete", "a\x7F.asc", 0x7F},
                    UnsafeByteCase{"FirstOfSeveral", "a\n\"b.asc", '\n'}),
    [](const testing::TestParamInfo<UnsafeByteCase>& row) { return row.param.label; });

// Each class of byte at its edges: what the quoted path cannot carry, and what I-Deas takes.
TEST(FormatTest, ByteClassesAtTheirBoundaries) {
  const struct {
    unsigned char byte;
    bool unsafe;
    // Independent of `unsafe`: a space (0x20) can be quoted but is not accepted, while a double
    // quote (0x22) is accepted but cannot be quoted.
    bool ideasAccepts;
  } rows[] = {
      {0x00, true, false},  {0x1F, true, false},  {0x20, false, false}, {0x21, false, true},
      {0x22, true, true},   {0x23, false, true},  {0x7E, false, true},  {0x7F, true, false},
      {0x80, false, false}, {0x9F, false, false}, {0xA0, false, false}, {0xFF, false, false},
  };
  for (const auto& row : rows) {
    const std::string text = "a" + std::string(1, static_cast<char>(row.byte)) + "b.asc";
    EXPECT_EQ(FindUnsafeByte(text).has_value(), row.unsafe) << std::hex << int{row.byte};
    EXPECT_EQ(IdeasAccepts(text), row.ideasAccepts) << std::hex << int{row.byte};
  }
  EXPECT_TRUE(IdeasAccepts("")) << "nothing in it that I-Deas refuses";
}

// The one pass for the common name says exactly what the two checks say together, for every
// byte and wherever it stands.
TEST(FormatTest, PlainIsNoUnsafeByteAndWhatIDeasTakes) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int byte = 0; byte < 256; ++byte) {
    // The byte stands alone, then at index 8 of a 39-byte name, so that both a very short and a
    // longer input are tried.
    for (const std::string& text : {std::string(1, static_cast<char>(byte)),
                                    "drawing-" + std::string(1, static_cast<char>(byte)) +
                                        "-long-enough-to-be-widened.asc"}) {
      EXPECT_EQ(IsPlain(text), !FindUnsafeByte(text) && IdeasAccepts(text))
          << std::hex << byte << " in " << text.size() << " bytes";
    }
  }
  EXPECT_TRUE(IsPlain(""));
}

}  // namespace
}  // namespace programfile
