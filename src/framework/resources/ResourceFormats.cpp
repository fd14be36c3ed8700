// The readers of compiled Win32 resources: the .res file's entries, extended dialog templates,
// icon groups and icon images, string tables.

#include "framework/resources/ResourceFormats.h"

#include <algorithm>

#include "framework/resources/ByteReader.h"

namespace afx {
namespace {

// Turns the raw bytes of compiled Win32 resources into plain structures. Each public parser puts a
// ByteReader over its input, resets its output and hands the reader, or the bytes, to helpers that
// read the fields in stored order. ParseResourceFile comes first in the flow: the data views it
// yields are what the dialog, icon and string parsers take. A failed read or check returns false
// up the call chain with the reason in `error`, and the output may then be partly filled.
// Utf16ToUtf8 stands apart and cannot fail.
constexpr std::uint32_t kDsSetFont = 0x40;

// Reads one entry in two passes: the two sizes through `file`, then the whole header again through
// a reader of its own. On success `file` stands at the next entry, or at the end of the bytes.
bool ParseEntry(ByteReader& file, std::string_view bytes, ResourceEntry& entry,
                std::string& error) {
  const std::size_t start = file.Position();
  std::uint32_t dataSize, headerSize;
  if (!file.U32(dataSize) || !file.U32(headerSize)) return Truncated(error, "resource file", file);
  // The least header is 32 bytes: the two sizes (8), a type and a name in number form (4 each) and
  // 16 bytes of fixed fields. The upper bound must hold before the next check, whose subtraction
  // would otherwise wrap.
  if (headerSize < 8 + 4 + 4 + 16 || headerSize > bytes.size() - start) {
    return Fail(error, "resource file: bad header size at byte " + std::to_string(start));
  }
  if (dataSize > bytes.size() - start - headerSize) {
    return Fail(error, "resource file: data runs past the end at byte " + std::to_string(start));
  }
  // Limited to the header, so an unterminated name fails here instead of running on into the data.
  // It skips the 8 bytes of sizes again, and Align4 counts from the entry's start: a numeric type
  // and a two-letter name end at 8 + 4 + 6 = 18, padded to 20.
  ByteReader header(bytes.substr(start, headerSize));
  std::uint32_t dataVersion, version, characteristics;
  std::uint16_t memoryFlags;
  if (!header.Skip(8) || !header.SzOrOrd(entry.type) || !header.SzOrOrd(entry.name) ||
      !header.Align4() || !header.U32(dataVersion) || !header.U16(memoryFlags) ||
      !header.U16(entry.language) || !header.U32(version) || !header.U32(characteristics)) {
    return Fail(error, "resource file: malformed header at byte " + std::to_string(start));
  }
  entry.data = bytes.substr(start + headerSize, dataSize);
  // `file` has already passed the 8 bytes of sizes, hence the subtraction. A 32-byte header with 5
  // bytes of data ends at 37 and is padded to 40; the last entry may lack that padding.
  return file.Skip(headerSize - 8 + dataSize) && file.Align4(true);
}

// A dialog template's fixed part, up to its title; only the extended kind is read.
bool ReadDialogHeader(ByteReader& reader, DialogTemplate& dialog, std::uint16_t& itemCount,
                      std::string& error) {
  std::uint16_t version, signature;
  if (!reader.U16(version) || !reader.U16(signature)) {
    return Truncated(error, "dialog template", reader);
  }
  // The older template kind begins directly with its style, so these two words tell the kinds
  // apart before any other field is read.
  if (version != 1 || signature != 0xFFFF) {
    return Fail(error, "dialog template: not an extended dialog template");
  }
  // The chain stops at the first read that fails, so the position in the error is near the field
  // that was cut off. The item count sits between the style and the position, and is handed back
  // for the caller's loop.
  if (!reader.U32(dialog.helpId) || !reader.U32(dialog.exStyle) || !reader.U32(dialog.style) ||
      !reader.U16(itemCount) || !reader.I16(dialog.x) || !reader.I16(dialog.y) ||
      !reader.I16(dialog.cx) || !reader.I16(dialog.cy) || !reader.SzOrOrd(dialog.menu) ||
      !reader.SzOrOrd(dialog.windowClass) || !reader.Sz(dialog.title)) {
    return Truncated(error, "dialog template", reader);
  }
  return true;
}

// The font fields, which follow the title only with DS_SETFONT.
bool ReadDialogFont(ByteReader& reader, DialogTemplate& dialog, std::string& error) {
  // Without the flag the items follow at once. Reading font fields then would eat into the first
  // item, so nothing is read and the fields keep their zeros.
  if ((dialog.style & kDsSetFont) != 0 &&
      (!reader.U16(dialog.pointSize) || !reader.U16(dialog.weight) || !reader.U8(dialog.italic) ||
       !reader.U8(dialog.charset) || !reader.Sz(dialog.typeface))) {
    return Truncated(error, "dialog template font", reader);
  }
  return true;
}

// Item `index` of a template, which starts on a DWORD boundary.
bool ReadDialogItem(ByteReader& reader, std::uint16_t index, DialogItem& item, std::string& error) {
  std::uint16_t extraCount;
  std::string_view extra;
  // Alignment counts from the template's start, which is why one reader must serve the header, the
  // font and all items. The extra byte count has to be read before the bytes it measures.
  if (!reader.Align4() || !reader.U32(item.helpId) || !reader.U32(item.exStyle) ||
      !reader.U32(item.style) || !reader.I16(item.x) || !reader.I16(item.y) ||
      !reader.I16(item.cx) || !reader.I16(item.cy) || !reader.I32(item.id) ||
      !reader.SzOrOrd(item.windowClass) || !reader.SzOrOrd(item.title) || !reader.U16(extraCount) ||
      !reader.Bytes(extraCount, extra)) {
    return Truncated(error, ("dialog item " + std::to_string(index)).c_str(), reader);
  }
  // Copied, so the item does not depend on the template's bytes.
  item.creationData.assign(extra);
  return true;
}

// An icon image's BITMAPINFOHEADER.
struct IconHeader {
  // `doubleHeight` covers the colour rows and the mask rows together: a 32-pixel icon has 64 here.
  std::uint32_t headerSize, compression, sizeImage, colorsUsed, colorsImportant;
  std::int32_t width, doubleHeight, xPpm, yPpm;
  std::uint16_t planes, bitCount;
};

bool ReadIconHeader(ByteReader& reader, IconHeader& h, std::string& error) {
  if (!reader.U32(h.headerSize) || !reader.I32(h.width) || !reader.I32(h.doubleHeight) ||
      !reader.U16(h.planes) || !reader.U16(h.bitCount) || !reader.U32(h.compression) ||
      !reader.U32(h.sizeImage) || !reader.I32(h.xPpm) || !reader.I32(h.yPpm) ||
      !reader.U32(h.colorsUsed) || !reader.U32(h.colorsImportant)) {
    return Truncated(error, "icon", reader);
  }
  return true;
}

bool IsSupportedBitCount(std::uint16_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// Whether the header describes an image this decoder reads, of `byteCount` bytes in all; with the
// number of its palette's colours.
bool CheckIconHeader(const IconHeader& h, std::size_t byteCount, std::size_t& colors,
                     std::string& error) {
  // 40 bytes is what ReadIconHeader consumes. A longer header is accepted, and ReadIconBits skips
  // it by its stated size.
  if (h.headerSize < 40 || h.headerSize > byteCount) return Fail(error, "icon: bad header size");
  // An even height makes the later halving exact, and the upper limits keep the stride and pixel
  // count products small.
  if (h.width < 1 || h.width > 256 || h.doubleHeight < 2 || h.doubleHeight > 512 ||
      h.doubleHeight % 2 != 0) {
    return Fail(error, "icon: bad dimensions");
  }
  if (h.compression != 0) return Fail(error, "icon: compressed images are not supported");
  if (!IsSupportedBitCount(h.bitCount)) {
    return Fail(error, "icon: unsupported bits per pixel " + std::to_string(h.bitCount));
  }
  // 4 bits a pixel allow 16 colours. Above 8 bits the limit is 0, so a 24- or 32-bit image that
  // states a colour count is rejected. A stated count of 0 means the full palette.
  const std::size_t maxColors = h.bitCount <= 8 ? std::size_t{1} << h.bitCount : 0;
  colors = h.colorsUsed != 0 ? h.colorsUsed : maxColors;
  if (colors > maxColors) return Fail(error, "icon: palette larger than its pixels can address");
  return true;
}

// The palette and the two bitmaps after the header: the colours (XOR) and the mask (AND), each
// row bottom-up and padded to a DWORD.
struct IconBits {
  std::uint16_t bitCount = 0;
  std::size_t colors = 0;
  std::string_view palette, xorBits, andBits;
  std::size_t xorStride = 0;
  std::size_t andStride = 0;
};

// Cuts the image into views without copying: `bits` is valid only as long as `bytes`. Since all
// three lengths are checked here, ColourAt and DecodePixels can index the views without checks of
// their own, except for the palette index.
bool ReadIconBits(std::string_view bytes, const IconHeader& h, std::size_t colors, IconBits& bits,
                  std::string& error) {
  const int height = h.doubleHeight / 2;
  ByteReader reader(bytes);
  bits.bitCount = h.bitCount;
  bits.colors = colors;
  // Bits a row, rounded up to whole 32-bit units, in bytes. A 20-pixel row at 4 bits is 80 bits,
  // so 3 units or 12 bytes; its mask row is 20 bits, so 4 bytes.
  bits.xorStride = (static_cast<std::size_t>(h.width) * h.bitCount + 31) / 32 * 4;
  bits.andStride = (static_cast<std::size_t>(h.width) + 31) / 32 * 4;
  if (!reader.Skip(h.headerSize) || !reader.Bytes(colors * 4, bits.palette) ||
      !reader.Bytes(bits.xorStride * height, bits.xorBits) ||
      !reader.Bytes(bits.andStride * height, bits.andBits)) {
    return Truncated(error, "icon pixels", reader);
  }
  return true;
}

// Plain char may be signed: without the cast a byte from 0x80 up would spread its sign over the
// higher bits when shifted and combined.
std::uint8_t ByteAt(std::string_view v, std::size_t i) { return static_cast<std::uint8_t>(v[i]); }

// The colour of pixel `x` in bitmap row `row`, as 0xAARRGGBB: through the palette up to 8 bits a
// pixel. False where its index lies beyond the palette. `anyAlpha` is set once a 32-bit pixel has
// an alpha of its own.
bool ColourAt(const IconBits& bits, std::size_t row, std::size_t x, std::uint32_t& argb,
              bool& anyAlpha) {
  const std::uint16_t bitCount = bits.bitCount;
  if (bitCount <= 8) {
    const std::size_t bit = x * bitCount;
    const std::uint8_t packed = ByteAt(bits.xorBits, row * bits.xorStride + bit / 8);
    // The leftmost pixel is in the highest bits. At 4 bits, pixel 3 starts at bit 12: byte 1,
    // shifted by 8 - 4 - 4 = 0, the low half.
    const unsigned index = (packed >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
    // A palette may hold fewer colours than the bits can address, so the index must be checked
    // before the lookup.
    if (index >= bits.colors) return false;
    const std::size_t entry = std::size_t{index} * 4;  // palette entries are B, G, R, 0
    argb = 0xFF000000u | (ByteAt(bits.palette, entry + 2) << 16) |
           (ByteAt(bits.palette, entry + 1) << 8) | ByteAt(bits.palette, entry);
    return true;
  }
  const std::size_t at = row * bits.xorStride + x * (bitCount / 8);
  const std::uint32_t alpha = bitCount == 32 ? ByteAt(bits.xorBits, at + 3) : 0xFF;
  anyAlpha = anyAlpha || (bitCount == 32 && alpha != 0);
  argb = (alpha << 24) | (ByteAt(bits.xorBits, at + 2) << 16) |
         (ByteAt(bits.xorBits, at + 1) << 8) | ByteAt(bits.xorBits, at);
  return true;
}

// Every pixel, top row first; the mask clears a pixel unless the icon has alpha of its own.
bool DecodePixels(const IconBits& bits, IconImage& image, bool& anyAlpha, std::string& error) {
  for (int y = 0; y < image.height; ++y) {
    // In an image 32 high, output row 0 comes from stored row 31.
    const std::size_t row = static_cast<std::size_t>(image.height - 1 - y);  // bottom-up
    for (int x = 0; x < image.width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      std::uint32_t argb;
      if (!ColourAt(bits, row, ux, argb, anyAlpha)) {
        return Fail(error, "icon: colour index beyond the palette");
      }
      // One mask bit a pixel, highest bit first: pixel 10 is in byte 1, shifted down by 5.
      const bool masked = (ByteAt(bits.andBits, row * bits.andStride + ux / 8) >> (7 - ux % 8)) & 1;
      image.pixels[static_cast<std::size_t>(y) * image.width + ux] = argb;
      if (masked && !(bits.bitCount == 32 && anyAlpha)) {
        image.pixels[static_cast<std::size_t>(y) * image.width + ux] = 0;
      }
    }
  }
  return true;
}

}  // namespace

// On failure the entries read before the bad one stay in `entries`. Each entry that succeeds moves
// `file` on by at least a header, so the loop ends.
bool ParseResourceFile(std::string_view bytes, std::vector<ResourceEntry>& entries,
                       std::string& error) {
  entries.clear();
  ByteReader file(bytes);
  while (file.Remaining() > 0) {
    ResourceEntry entry;
    if (!ParseEntry(file, bytes, entry, error)) {
      // Covers the last return of ParseEntry, which sets no reason.
      if (error.empty()) Truncated(error, "resource file", file);
      return false;
    }
    if (!entry.type.Is(0)) entries.push_back(entry);  // the empty entry that opens a .res file
  }
  return true;
}

// The order is fixed by the format: header, font, items, all through one reader. Bytes after the
// last item are ignored.
bool ParseDialogTemplate(std::string_view bytes, DialogTemplate& dialog, std::string& error) {
  dialog = DialogTemplate{};
  ByteReader reader(bytes);
  std::uint16_t itemCount = 0;
  if (!ReadDialogHeader(reader, dialog, itemCount, error) ||
      !ReadDialogFont(reader, dialog, error)) {
    return false;
  }
  for (std::uint16_t i = 0; i < itemCount; ++i) {
    DialogItem item;
    if (!ReadDialogItem(reader, i, item, error)) return false;
    dialog.items.push_back(std::move(item));
  }
  return true;
}

bool ParseIconGroup(std::string_view bytes, std::vector<IconGroupEntry>& entries,
                    std::string& error) {
  entries.clear();
  ByteReader reader(bytes);
  std::uint16_t reserved, type, count;
  if (!reader.U16(reserved) || !reader.U16(type) || !reader.U16(count)) {
    return Truncated(error, "icon group", reader);
  }
  // Type 1 marks icons; cursor groups share the layout with type 2.
  if (reserved != 0 || type != 1) return Fail(error, "icon group: not an icon directory");
  if (count == 0) return Fail(error, "icon group: no images");
  for (std::uint16_t i = 0; i < count; ++i) {
    IconGroupEntry entry;
    std::uint8_t ignored;
    // 14 bytes an image, ending in a 16-bit resource number where an .ico file has a 32-bit
    // offset.
    if (!reader.U8(entry.width) || !reader.U8(entry.height) || !reader.U8(entry.colorCount) ||
        !reader.U8(ignored) || !reader.U16(entry.planes) || !reader.U16(entry.bitCount) ||
        !reader.U32(entry.bytesInRes) || !reader.U16(entry.id)) {
      return Truncated(error, "icon group", reader);
    }
    entries.push_back(entry);
  }
  return true;
}

bool DecodeIcon(std::string_view bytes, IconImage& image, std::string& error) {
  image = IconImage{};
  // On input shorter than 4 bytes substr gives what there is, and the header read below rejects
  // it.
  if (bytes.substr(0, 4) == "\x89PNG") return Fail(error, "icon: PNG images are not supported");
  ByteReader reader(bytes);
  IconHeader header;
  std::size_t colors = 0;
  if (!ReadIconHeader(reader, header, error) ||
      !CheckIconHeader(header, bytes.size(), colors, error)) {
    return false;
  }
  IconBits bits;
  if (!ReadIconBits(bytes, header, colors, bits, error)) return false;

  const int height = header.doubleHeight / 2;
  image.width = header.width;
  image.height = height;
  // Sized beforehand, because DecodePixels writes by index.
  image.pixels.resize(static_cast<std::size_t>(header.width) * height);
  bool anyAlpha = false;
  if (!DecodePixels(bits, image, anyAlpha, error)) return false;
  if (bits.bitCount == 32 && !anyAlpha) {  // an old-style 32-bit icon: opaque but for its mask
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      if (image.pixels[i] != 0) image.pixels[i] |= 0xFF000000u;
    }
  }
  return true;
}

bool ParseStringBlock(std::string_view bytes, std::array<std::u16string, 16>& strings,
                      std::string& error) {
  ByteReader reader(bytes);
  for (auto& text : strings) {
    std::uint16_t length;
    std::string_view units;
    // The length counts UTF-16 units and no terminator follows: a length of 3 takes 6 bytes. An
    // unused slot is a length of 0, so 16 lengths must be present.
    if (!reader.U16(length) || !reader.Bytes(length * std::size_t{2}, units)) {
      return Truncated(error, "string table", reader);
    }
    text.clear();
    for (std::size_t i = 0; i < units.size(); i += 2) {
      text.push_back(static_cast<char16_t>(static_cast<std::uint8_t>(units[i]) |
                                           (static_cast<std::uint8_t>(units[i + 1]) << 8)));
    }
  }
  return true;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // An upper bound: a single unit gives at most 3 bytes, and a pair of units gives 4.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment consumes the second
      // half, so the loop does not see it again.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace afx
