/*
 * Reads a version resource in two stages. The recursive parser first turns the bytes into a tree
 * of nodes, each with a key, a value and children, checking every length against the enclosing
 * node. ParseVersionInfo() then picks the fixed numbers, string tables and translations out of
 * that tree. Errors travel up as false with a message in `error`.
 */
#include "support/VersionInfo.h"

#include "framework/resources/ByteReader.h"

namespace afx {
namespace {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
// The root is depth 0, StringFileInfo 1, a string table 2 and its strings 3. The limit also bounds
// the recursion on malformed input.
constexpr int kMaxVersionDepth = 4;

// `value` is a view into the caller's bytes, so a node must not outlive them.
struct VersionNode {
  std::uint16_t type = 0;
  std::u16string key;
  std::string_view value;
  std::vector<VersionNode> children;
};

// Parses the node at the start of `bytes`, which may run on into its siblings, and hands its size
// back in `length` so that the caller can find the next one.
bool ParseVersionNode(std::string_view bytes, int depth, VersionNode& node, std::size_t& length,
                      std::string& error) {
  if (depth > kMaxVersionDepth) return Fail(error, "version block: nested too deeply");
  ByteReader reader(bytes);
  std::uint16_t nodeLength, valueLength;
  if (!reader.U16(nodeLength)) return Truncated(error, "version block", reader);
  // The header alone takes 6 bytes: length, value length and type, 16 bits each.
  if (nodeLength < 6 || nodeLength > bytes.size()) {
    return Fail(error, "version block: bad node length " + std::to_string(nodeLength));
  }
  // Starts again on just this node's bytes, so that no read can stray into a sibling; the length
  // already read is then skipped.
  reader = ByteReader(bytes.substr(0, nodeLength));
  if (!reader.Skip(2) || !reader.U16(valueLength) || !reader.U16(node.type) ||
      !reader.Sz(node.key) || !reader.Align4(true)) {
    return Truncated(error, "version block", reader);
  }
  if (node.type > 1) return Fail(error, "version block: unknown value type");
  // Text values count UTF-16 units; some compilers count bytes instead, so take what fits.
  std::size_t valueBytes = node.type == 1 ? valueLength * std::size_t{2} : valueLength;
  // With a value length of 10 and 10 bytes left, 10 units would need 20 bytes, so the 10 is taken
  // as a byte count.
  if (node.type == 1 && valueBytes > reader.Remaining()) valueBytes = valueLength;
  if (!reader.Bytes(valueBytes, node.value) || !reader.Align4(true)) {
    return Fail(error, "version block: value runs past its node");
  }
  std::size_t offset = reader.Position();
  while (offset < nodeLength) {
    VersionNode child;
    std::size_t childLength = 0;
    if (!ParseVersionNode(bytes.substr(offset, nodeLength - offset), depth + 1, child, childLength,
                          error)) {
      return false;
    }
    node.children.push_back(std::move(child));
    // Children start at multiples of 4: one at offset 40 with length 30 ends at 70, and the next
    // starts at 72. A length is at least 6, so the loop always advances.
    offset = (offset + childLength + 3) / 4 * 4;
  }
  length = nodeLength;
  return true;
}

// Joins little-endian byte pairs up to the first zero unit or the end; an odd last byte is
// dropped. The casts keep bytes above 0x7F from being sign-extended.
std::u16string TextValue(std::string_view value) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<std::uint8_t>(value[i]) |
                                            (static_cast<std::uint8_t>(value[i + 1]) << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace

bool ParseVersionInfo(std::string_view bytes, VersionInfo& version, std::string& error) {
  // Clears results of an earlier call; after a failure some fields may already be filled.
  version = VersionInfo{};
  VersionNode root;
  std::size_t length = 0;
  if (!ParseVersionNode(bytes, 0, root, length, error)) return false;
  if (root.key != u"VS_VERSION_INFO") return Fail(error, "version block: not VS_VERSION_INFO");
  ByteReader fixed(root.value);
  std::uint32_t signature, structVersion;
  // The fixed part is 52 bytes, thirteen 32-bit fields. The first eleven are read in their stored
  // order, so the order of these calls matters; the last two are left unread.
  if (root.value.size() < 52 || !fixed.U32(signature) || signature != kFixedFileInfoSignature ||
      !fixed.U32(structVersion) || !fixed.U32(version.fileVersionMS) ||
      !fixed.U32(version.fileVersionLS) || !fixed.U32(version.productVersionMS) ||
      !fixed.U32(version.productVersionLS) || !fixed.U32(version.fileFlagsMask) ||
      !fixed.U32(version.fileFlags) || !fixed.U32(version.fileOS) || !fixed.U32(version.fileType) ||
      !fixed.U32(version.fileSubtype)) {
    return Fail(error, "version block: bad fixed file information");
  }
  // Children with other keys are passed over without an error.
  for (const VersionNode& info : root.children) {
    if (info.key == u"StringFileInfo") {
      for (const VersionNode& table : info.children) {
        VersionInfo::StringTable strings{table.key, {}};
        for (const VersionNode& value : table.children) {
          // TextValue() copies the text, so the result does not depend on `bytes` staying alive.
          strings.values.emplace_back(value.key, TextValue(value.value));
        }
        version.stringTables.push_back(std::move(strings));
      }
    } else if (info.key == u"VarFileInfo") {
      for (const VersionNode& var : info.children) {
        if (var.key != u"Translation") continue;
        ByteReader values(var.value);
        std::uint32_t translation;
        while (values.U32(translation)) version.translations.push_back(translation);
      }
    }
  }
  return true;
}

}  // namespace afx
