#pragma once

// Readers for compiled Win32 resources: the .res file, extended dialog templates, icon groups and
// icons, and string tables. Every length and offset is checked against the bytes
// given; malformed input is rejected with a reason, never read past. No window system here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace afx {

enum ResourceType : std::uint16_t {
  kRtIcon = 3,
  kRtDialog = 5,
  kRtString = 6,
  kRtGroupIcon = 14,
  kRtVersion = 16,
};

/// A resource's type or name, or a dialog's class, menu or title: a number or a string.
struct ResourceId {
  bool isNumber = false;
  std::uint16_t number = 0;
  std::u16string name;

  bool IsNone() const { return !isNumber && name.empty(); }
  bool Is(std::uint16_t n) const { return isNumber && number == n; }
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::string_view data;  ///< points into the bytes given to ParseResourceFile
};

/// Splits a .res file into its resources, in file order. The views point into `bytes`.
bool ParseResourceFile(std::string_view bytes, std::vector<ResourceEntry>& entries,
                       std::string& error);

struct DialogItem {
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::int32_t id = 0;
  ResourceId windowClass;  ///< 0x80 button, 0x81 edit, 0x82 static, ... or a class name
  ResourceId title;
  std::string creationData;
};

struct DialogTemplate {
  std::uint32_t helpId = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t style = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  ResourceId menu;
  ResourceId windowClass;
  std::u16string title;
  std::uint16_t pointSize = 0;  ///< font fields only with DS_SETFONT
  std::uint16_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t charset = 0;
  std::u16string typeface;
  std::vector<DialogItem> items;
};

/// Reads an extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items).
bool ParseDialogTemplate(std::string_view bytes, DialogTemplate& dialog, std::string& error);

struct IconGroupEntry {
  std::uint8_t width = 0;  ///< 0 stands for 256
  std::uint8_t height = 0;
  std::uint8_t colorCount = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t bytesInRes = 0;
  std::uint16_t id = 0;  ///< the name of its RT_ICON resource
};

bool ParseIconGroup(std::string_view bytes, std::vector<IconGroupEntry>& entries,
                    std::string& error);

/// An icon's pixels, top row first, as 0xAARRGGBB; the AND mask made transparent.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

/// Decodes an RT_ICON image in DIB form with 1, 4, 8, 24 or 32 bits a pixel.
bool DecodeIcon(std::string_view bytes, IconImage& image, std::string& error);

/// Reads one RT_STRING block: the 16 strings whose identifiers are (name - 1) * 16 + index.
bool ParseStringBlock(std::string_view bytes, std::array<std::u16string, 16>& strings,
                      std::string& error);

/// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace afx
