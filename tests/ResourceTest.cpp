/*
 * Pins what the compiled resource script holds, then feeds damaged copies of the same bytes to the
 * parsers. The linked-in byte array, which no test changes, is the source for nearly all of it: a
 * lookup by type and id yields one resource's bytes, a parser decodes them, and the result is
 * compared with literal values. The malformed cases start from those good bytes, cut or overwrite
 * them, and expect both a false return and a non-empty reason. The tests share no other state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/afxres.h"
#include "framework/resources/ResourceFormats.h"
#include "framework/resources/ResourceModule.h"
#include "framework/wintypes.h"
#include "res/ResourceData.h"
#include "res/resource.h"
#include "support/VersionInfo.h"

namespace afx {
namespace {

// A Windows language id: the low 10 bits are the primary language, 0x04 for Chinese, and the bits
// above are the sublanguage, 2 for simplified, so 2 << 10 | 4 = 0x0804.
constexpr std::uint16_t kChineseSimplified = 0x0804;

// The size is passed explicitly because the binary data contains zero bytes; a view built from the
// pointer alone would end at the first one.
std::string_view CompiledScript() {
  return {reinterpret_cast<const char*>(afxResourceData), afxResourceDataSize};
}

// A failed lookup is recorded without stopping the test, so callers still get a view back. The
// module is a temporary that is gone on return: the view must point into the bytes the module was
// given, not into the module.
std::string_view Find(std::uint16_t type, std::uint16_t name) {
  std::string_view data;
  std::string error;
  EXPECT_TRUE(ResourceModule(CompiledScript()).Find(type, name, data, error)) << error;
  return data;
}

// Returns UTF-8 so that the text compares directly with the literals in this file. Positions and
// sizes taken from the result therefore count bytes, not characters.
std::string String(UINT id) {
  std::u16string text;
  std::string error;
  EXPECT_TRUE(ResourceModule(CompiledScript()).String(id, text, error)) << error;
  return Utf16ToUtf8(text);
}

TEST(ResourceTest, EveryResourceIsChineseSimplified) {
  std::vector<ResourceEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseResourceFile(CompiledScript(), entries, error)) << error;
  // Without this, an empty list would skip the language check below entirely.
  ASSERT_FALSE(entries.empty());
  int iconGroups = 0;
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.language, kChineseSimplified);
    if (entry.type.Is(kRtGroupIcon)) ++iconGroups;
  }
  EXPECT_EQ(iconGroups, 1) << "icon 128 is the only icon group, so the executable's icon";
}

TEST(ResourceTest, Dialog102IsTheMainDialog) {
  DialogTemplate dialog;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(Find(kRtDialog, IDD_VORNEX_DIALOG), dialog, error)) << error;

  // The whole style is compared, so an extra bit fails as well as a missing one. DS_SETFONT
  // matters beyond looks: an extended template carries the point size, weight, italic, charset and
  // typeface checked below only when it is set.
  EXPECT_EQ(dialog.style, static_cast<std::uint32_t>(WS_POPUP | WS_VISIBLE | WS_CAPTION |
                                                     WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
  EXPECT_EQ(dialog.exStyle, static_cast<std::uint32_t>(WS_EX_APPWINDOW));
  EXPECT_EQ(dialog.helpId, 0u);
  // These are dialog units, which scale with the dialog's font, not pixels.
  EXPECT_EQ((std::vector<int>{dialog.x, dialog.y, dialog.cx, dialog.cy}),
            (std::vector<int>{0, 0, 320, 113}));
  EXPECT_TRUE(dialog.menu.IsNone());
  EXPECT_TRUE(dialog.windowClass.IsNone());
  EXPECT_EQ(Utf16ToUtf8(dialog.title), "CGM转换文件生成程序");
  EXPECT_EQ(Utf16ToUtf8(dialog.typeface), "宋体");
  EXPECT_EQ(dialog.pointSize, 9);
  EXPECT_EQ(dialog.weight, 0);
  EXPECT_EQ(dialog.italic, 0);
  EXPECT_EQ(dialog.charset, 1);  // DEFAULT_CHARSET

  // One expected control. Its style leaves out WS_CHILD and WS_VISIBLE, which the loop adds for
  // every row.
  struct Control {
    std::int32_t id;
    std::uint16_t windowClass;
    std::string text;
    std::vector<int> position;
    std::uint32_t style;
  };
  // Rows stand in template order and are matched by index. The three labels share the id -1, so an
  // id could not tell them apart.
  const std::vector<Control> expected = {
      {IDOK, 0x80, "生成prg文件", {244, 68, 49, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {-1, 0x82, "I-Deas转换CGM程序", {124, 15, 69, 8}, SS_LEFT | WS_GROUP},
      {-1, 0x82, "Tavik v1.0 20130509", {244, 98, 69, 8}, SS_RIGHT | WS_GROUP},
      {-1,
       0x82,
       "使用说明：\n1.将本文件拷入要转换的图纸目录；\n2.目录中不要有中文或空格,I-Deas不支持；\n"
       "3.运行本软件，单击生成prg文件；\n4.将生成的prg文件在I-Deas里运行。",
       {30, 41, 159, 43},
       SS_LEFT | WS_GROUP},
  };
  // Fatal, because the loop indexes the dialog's items by the expected count.
  ASSERT_EQ(dialog.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const DialogItem& item = dialog.items[i];
    EXPECT_EQ(item.id, expected[i].id);
    EXPECT_TRUE(item.windowClass.Is(expected[i].windowClass));
    // A title in a template may be a resource number instead of text; only the text form makes the
    // name compared next meaningful.
    EXPECT_FALSE(item.title.isNumber);
    EXPECT_EQ(Utf16ToUtf8(item.title.name), expected[i].text);
    EXPECT_EQ((std::vector<int>{item.x, item.y, item.cx, item.cy}), expected[i].position);
    EXPECT_EQ(item.style, static_cast<std::uint32_t>(WS_CHILD | WS_VISIBLE) | expected[i].style);
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ(item.helpId, 0u);
    EXPECT_TRUE(item.creationData.empty());
  }
}

TEST(ResourceTest, Icon128HasA32And16PixelImageOf16Colours) {
  std::vector<IconGroupEntry> group;
  std::string error;
  ASSERT_TRUE(ParseIconGroup(Find(kRtGroupIcon, IDR_MAINFRAME), group, error)) << error;
  ASSERT_EQ(group.size(), 2u);
  std::map<int, IconImage> images;
  for (const auto& entry : group) {
    // The group's directory states the depth twice, as colours and as bits, and the two must
    // agree: 2 to the power 4 is 16.
    EXPECT_EQ(entry.colorCount, 16);
    EXPECT_EQ(entry.bitCount, 4);
    EXPECT_EQ(entry.width, entry.height);
    IconImage image;
    ASSERT_TRUE(DecodeIcon(Find(kRtIcon, entry.id), image, error)) << error;
    // Compares the size in the image's own header with the one in the group's directory. The
    // header of an icon image stores twice the height, for the colour rows and the mask rows, so a
    // 32-pixel icon says 64 and the decoder has to halve it.
    EXPECT_EQ(image.width, entry.width);
    EXPECT_EQ(image.height, entry.height);
    images[entry.width] = image;
  }
  // Each count is 0 or 1, so a sum of 2 means both sizes are there. It also keeps images[32] below
  // from inserting an empty image.
  ASSERT_EQ(images.count(32) + images.count(16), 2u);
  // A drawing, not an empty square: some pixels are transparent, some are not.
  const auto& pixels = images[32].pixels;
  // The top byte of a decoded pixel is its alpha, and 0xFF is fully opaque. The bounds leave room
  // for redrawing: more than 200 of the 1024 pixels opaque, but not all of them.
  const auto opaque = std::count_if(pixels.begin(), pixels.end(),
                                    [](std::uint32_t p) { return (p >> 24) == 0xFF; });
  EXPECT_GT(opaque, 200);
  EXPECT_LT(opaque, 32 * 32);
}

// The image LoadIcon picks: the asked size, else the group's first.
TEST(ResourceTest, IconImageIsTheOneWindowsWouldLoad) {
  const ResourceModule module(CompiledScript());
  std::vector<IconGroupEntry> group;
  std::string error;
  ASSERT_TRUE(ParseIconGroup(Find(kRtGroupIcon, IDR_MAINFRAME), group, error)) << error;
  // The group has no 48-pixel image, so that size exercises the fallback to the first entry.
  for (const int size : {32, 16, 48}) {
    IconImage image;
    ASSERT_TRUE(module.Icon(IDR_MAINFRAME, size, image, error)) << error;
    EXPECT_EQ(image.width, size == 48 ? group.front().width : size) << size;
  }
  // No group has this id, so the lookup must fail with a reason instead of falling back to the
  // icon that exists.
  IconImage none;
  EXPECT_FALSE(module.Icon(IDR_MAINFRAME + 1, 32, none, error));
  EXPECT_FALSE(error.empty());
}

TEST(ResourceTest, StringTableHoldsTheMessagesInChinese) {
  EXPECT_EQ(String(AFX_IDP_FAILED_TO_LAUNCH_HELP), "启动帮助失败。");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins with the prefix.
  EXPECT_EQ(String(IDS_FAILED_WRITE).rfind("无法生成vornex.prg：", 0), 0u);
  for (const UINT id : {IDS_FAILED_READ_DIRECTORY, IDS_FAILED_UNSAFE_DIRECTORY, IDS_FAILED_LIST,
                        IDS_FAILED_REPLACE, IDS_FAILED_CREATE, IDS_TOO_FEW_OPEN_FILES,
                        IDS_TOO_FEW_OPEN_FILES_WINDOWS, IDS_NOTHING_WRITABLE}) {
    EXPECT_EQ(String(id).rfind("无法生成vornex.prg：", 0), 0u) << id;
  }
  // Both platforms' words for too few open files name the folder and the reason, say what to do,
  // and that the old file is as it was.
  for (const UINT id : {IDS_TOO_FEW_OPEN_FILES, IDS_TOO_FEW_OPEN_FILES_WINDOWS}) {
    const std::string text = String(id);
    EXPECT_NE(text.find("文件夹%1及其子文件夹"), std::string::npos) << text;
    EXPECT_NE(text.find("同时打开的文件太少"), std::string::npos) << text;
    EXPECT_NE(text.find("\n原因：%2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("然后再次生成"), std::string::npos) << text;
    const std::string kept = "\n原有的文件没有改动。";
    // The length is compared first because the subtraction is unsigned: a text shorter than the
    // ending would wrap round to a huge offset, and compare would throw.
    EXPECT_TRUE(text.size() > kept.size() &&
                text.compare(text.size() - kept.size(), kept.size(), kept) == 0)
        << text;
  }
  // The advice differs by platform: the ulimit command belongs in the one text and must not slip
  // into the Windows one.
  EXPECT_NE(String(IDS_TOO_FEW_OPEN_FILES).find("ulimit -n"), std::string::npos);
  EXPECT_EQ(String(IDS_TOO_FEW_OPEN_FILES_WINDOWS).find("ulimit"), std::string::npos);
  EXPECT_NE(String(IDS_LEFT_OUT).find("%2"), std::string::npos);
}

TEST(ResourceTest, VersionBlockCarriesEveryValue) {
  VersionInfo version;
  std::string error;
  ASSERT_TRUE(ParseVersionInfo(Find(kRtVersion, 1), version, error)) << error;
  EXPECT_EQ(version.fileVersionMS, 0x00010000u);
  EXPECT_EQ(version.fileVersionLS, 0x00000001u);
  EXPECT_EQ(version.productVersionMS, 0x00010000u);
  EXPECT_EQ(version.productVersionLS, 0x00000001u);
  // Only the flag bits that the mask marks as valid count, hence the AND.
  EXPECT_EQ(version.fileFlags & version.fileFlagsMask, 0x1u);  // VS_FF_DEBUG
  EXPECT_EQ(version.fileOS, 0x4u);                             // VOS__WINDOWS32
  EXPECT_EQ(version.fileType, 0x1u);                           // VFT_APP
  ASSERT_EQ(version.stringTables.size(), 1u);
  // The key is the language followed by the code page, both in hex: 0804, then 04b0, which is
  // 1200, UTF-16.
  EXPECT_EQ(Utf16ToUtf8(version.stringTables[0].key), "080404b0");
  // Collected in a map so that the order of the strings in the block does not matter.
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : version.stringTables[0].values) {
    values[Utf16ToUtf8(key)] = Utf16ToUtf8(value);
  }
  EXPECT_EQ(values, (std::map<std::string, std::string>{
                        {"CompanyName", ""},
                        {"FileDescription", "vornex Microsoft 基础类应用程序"},
                        {"FileVersion", "1, 0, 0, 1"},
                        {"InternalName", "vornex"},
                        {"LegalTrademarks", ""},
                        {"OriginalFilename", "vornex.EXE"},
                        {"ProductName", "vornex 应用程序"},
                        {"ProductVersion", "1, 0, 0, 1"},
                    }));
  // The same pair as in the string table's key, but as one number with the language in the low
  // half: 0x04B0 << 16 | 0x0804. Windows programs use this entry to find the table, so the two
  // must match.
  EXPECT_EQ(version.translations, (std::vector<std::uint32_t>{0x04B00804}));
}

// ---- Malformed input: rejected with a reason, never read past -----------------------------------

template <typename Parse>
void ExpectEveryTruncationRejected(std::string_view whole, Parse parse) {
  // Runs from no bytes to one byte short of the whole, which itself is not tried. It holds only
  // for data whose last byte is still needed: with spare padding at the end, a parser could
  // rightly accept the longest cuts.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    // A copy of exactly `size` bytes, so that a read past it is caught by the sanitizers.
    const std::string cut(whole.substr(0, size));
    std::string error;
    EXPECT_FALSE(parse(cut, error)) << "accepted " << size << " of " << whole.size() << " bytes";
    EXPECT_FALSE(error.empty()) << size;
  }
}

TEST(MalformedResourceTest, EveryTruncatedDialogTemplateIsRejected) {
  ExpectEveryTruncationRejected(Find(kRtDialog, IDD_VORNEX_DIALOG),
                                [](std::string_view b, std::string& e) {
                                  DialogTemplate d;
                                  return ParseDialogTemplate(b, d, e);
                                });
}

TEST(MalformedResourceTest, EveryTruncatedIconIsRejected) {
  std::vector<IconGroupEntry> group;
  std::string error;
  ASSERT_TRUE(ParseIconGroup(Find(kRtGroupIcon, IDR_MAINFRAME), group, error));
  ExpectEveryTruncationRejected(Find(kRtGroupIcon, IDR_MAINFRAME),
                                [](std::string_view b, std::string& e) {
                                  std::vector<IconGroupEntry> g;
                                  return ParseIconGroup(b, g, e);
                                });
  // The directory and the images are separate resources with separate parsers, so an image is cut
  // as well; the group's first one stands for the rest.
  ExpectEveryTruncationRejected(Find(kRtIcon, group[0].id), [](std::string_view b, std::string& e) {
    IconImage i;
    return DecodeIcon(b, i, e);
  });
}

TEST(MalformedResourceTest, EveryTruncatedVersionBlockIsRejected) {
  ExpectEveryTruncationRejected(Find(kRtVersion, 1), [](std::string_view b, std::string& e) {
    VersionInfo v;
    return ParseVersionInfo(b, v, e);
  });
}

TEST(MalformedResourceTest, TruncatedResourceFileIsRejectedUnlessCutBetweenEntries) {
  const std::string_view whole = CompiledScript();
  std::vector<ResourceEntry> all;
  std::string error;
  ASSERT_TRUE(ParseResourceFile(whole, all, error));
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const std::string cut(whole.substr(0, size));
    std::vector<ResourceEntry> entries;
    // A resource file is a plain run of entries with no total count, so a shorter run can be valid
    // in itself and acceptance alone is no failure.
    if (ParseResourceFile(cut, entries, error)) {
      // Only a cut at an entry's (padded) end is a valid file: it holds the entries before it.
      ASSERT_LE(entries.size(), all.size());
      for (std::size_t i = 0; i < entries.size(); ++i) {
        // Compares what is there with the same stretch of the full entry; the size is checked
        // separately so that a shortened entry gets its own message.
        EXPECT_EQ(entries[i].data, all[i].data.substr(0, entries[i].data.size()));
        EXPECT_EQ(entries[i].data.size(), all[i].data.size()) << "entry cut short at " << size;
      }
    }
  }
}

// Overwrites in place, so the length stays the same as long as the new bytes end within the
// original. Callers whose bytes include a zero must pass a string with its length, since a plain
// literal would stop there.
std::string WithBytes(std::string_view original, std::size_t at, std::string_view bytes) {
  std::string changed(original);
  changed.replace(at, bytes.size(), bytes);
  return changed;
}

TEST(MalformedResourceTest, CorruptFieldsAreRejected) {
  // In an extended template, offset 2 holds the 0xFFFF mark that tells it from the old style, and
  // offset 16 the number of items, which the case raises to 0x7FFF = 32767.
  const std::string_view dialogBytes = Find(kRtDialog, IDD_VORNEX_DIALOG);
  std::vector<IconGroupEntry> group;
  std::string error;
  ASSERT_TRUE(ParseIconGroup(Find(kRtGroupIcon, IDR_MAINFRAME), group, error));
  const auto icon4 =
      std::find_if(group.begin(), group.end(), [](auto& g) { return g.width == 16; });
  // The image starts with a bitmap header: width at 4, height at 8, compression at 16, palette
  // size at 32. The cases write a width of 1024, a height of 33, which cannot be halved, and
  // palettes of 2 and 256 colours where 4-bit pixels call for 16.
  const std::string_view iconBytes = Find(kRtIcon, icon4->id);
  // A version node starts with its own 16-bit length. The fixed block's signature comes at 40: 6
  // bytes of header and 32 of key, terminator included, make 38, padded to a multiple of 4.
  const std::string_view versionBytes = Find(kRtVersion, 1);
  // The file opens with an empty 32-byte entry, so 32 and 36 are the data size and header size of
  // the first real one.
  const std::string_view resBytes = CompiledScript();

  // The parser is a plain function pointer, so the lambdas below can convert to it only while they
  // capture nothing.
  struct Case {
    const char* label;
    bool (*parse)(const std::string&, std::string&);
    std::string bytes;
  };
  auto dialog = [](const std::string& b, std::string& e) {
    DialogTemplate d;
    return ParseDialogTemplate(b, d, e);
  };
  auto image = [](const std::string& b, std::string& e) {
    IconImage i;
    return DecodeIcon(b, i, e);
  };
  auto version = [](const std::string& b, std::string& e) {
    VersionInfo v;
    return ParseVersionInfo(b, v, e);
  };
  auto res = [](const std::string& b, std::string& e) {
    std::vector<ResourceEntry> r;
    return ParseResourceFile(b, r, e);
  };
  const std::vector<Case> cases = {
      {"OldStyleDialogTemplate", dialog, WithBytes(dialogBytes, 2, std::string("\x00\x00", 2))},
      {"DialogWithMoreItemsThanBytes", dialog, WithBytes(dialogBytes, 16, "\xFF\x7F")},
      {"IconWiderThan256", image, WithBytes(iconBytes, 4, std::string("\x00\x04\x00\x00", 4))},
      {"IconOddHeight", image, WithBytes(iconBytes, 8, std::string("\x21\x00\x00\x00", 4))},
      {"IconCompressed", image, WithBytes(iconBytes, 16, std::string("\x02\x00\x00\x00", 4))},
      {"IconPaletteTooSmall", image, WithBytes(iconBytes, 32, std::string("\x02\x00\x00\x00", 4))},
      {"IconPaletteTooLarge", image, WithBytes(iconBytes, 32, std::string("\x00\x01\x00\x00", 4))},
      {"IconAsPng", image, "\x89PNG\r\n\x1A\n" + std::string(40, '\0')},
      {"VersionNodeLongerThanData", version, WithBytes(versionBytes, 0, "\xFF\xFF")},
      {"VersionNodeTooShort", version, WithBytes(versionBytes, 0, std::string("\x04\x00", 2))},
      {"VersionWrongSignature", version, WithBytes(versionBytes, 40, "XXXX")},
      {"ResourceDataPastEnd", res, WithBytes(resBytes, 32, "\xFF\xFF\xFF\x7F")},
      {"ResourceHeaderTooSmall", res, WithBytes(resBytes, 36, std::string("\x08\x00\x00\x00", 4))},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(c.parse(c.bytes, reason)) << c.label;
    EXPECT_FALSE(reason.empty()) << c.label;
  }
}

TEST(MalformedResourceTest, DeeplyNestedVersionBlockIsRejected) {
  // Each node holds the next one and nothing else: "VS_VERSION_INFO" nested twenty deep.
  std::string node;
  for (int depth = 0; depth < 20; ++depth) {
    std::string key;
    // Puts a zero after each character, which makes it little-endian UTF-16.
    for (char c : std::string("k")) key += std::string{c, '\0'};
    key += std::string("\0\0", 2);
    std::string body = std::string("\0\0\0\0", 4) + key;  // value length 0, type 0
    while ((body.size() + 2) % 4 != 0) body += '\0';
    body += node;
    // The length counts its own two bytes, and the padding above allows for them too. The
    // innermost body is 8 bytes, padded to 10, giving a length of 12; each level adds 12 more, so
    // the outermost says 240 and every length fits its data.
    const auto length = static_cast<std::uint16_t>(body.size() + 2);
    node = std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)} + body;
  }
  VersionInfo version;
  std::string error;
  EXPECT_FALSE(ParseVersionInfo(node, version, error));
  EXPECT_FALSE(error.empty());
}

TEST(Utf16Test, ConvertsSurrogatesAndReplacesLoneOnes) {
  // The emoji is two UTF-16 units but one character, so it must come out as a single four-byte
  // sequence, not as two of three bytes.
  EXPECT_EQ(Utf16ToUtf8(u"A宋\U0001F600"), "A\xE5\xAE\x8B\xF0\x9F\x98\x80");
  // The lone high surrogate becomes U+FFFD, and the b after it must survive instead of being
  // swallowed as its missing half. The expected literal is split because b is a hex digit and
  // would otherwise be read as part of the escape before it.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', static_cast<char16_t>(0xD800), u'b'}),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace afx
