// The executable's own resources on Linux, linked in as data: the module they are read from, and
// the icons and strings the backend loads from it.

#include "framework/qt/ModuleResources.h"

#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "framework/Backend.h"
#include "framework/qt/Handles.h"
#include "framework/qt/QtWindows.h"
#include "res/ResourceData.h"

namespace afx {

// The local static wraps the linked bytes once, at the first call; later callers share that one
// module.
const ResourceModule& ThisModule() {
  static const ResourceModule module(
      std::string_view(reinterpret_cast<const char*>(afxResourceData), afxResourceDataSize));
  return module;
}

}  // namespace afx

namespace {

// Owns the icons behind the handles LoadIcon gives out. Nothing here erases an entry, so callers
// may keep a handle but must not delete it.
std::map<UINT, std::unique_ptr<HICON__>>& IconCache() {
  static std::map<UINT, std::unique_ptr<HICON__>> icons;
  return icons;
}

}  // namespace

namespace afxqt {

QPixmap Pixmap(HICON hIcon) { return hIcon != nullptr ? hIcon->pixmap : QPixmap(); }

}  // namespace afxqt

namespace afxbackend {

// A failed lookup is not cached: it returns null, and the next call for that id searches the
// module again. QPixmap needs the application object, so Initialize comes first.
HICON LoadIcon(UINT id) {
  auto& cache = IconCache();
  if (const auto found = cache.find(id); found != cache.end()) return found->second.get();
  std::string error;
  afx::IconImage image;
  if (!afx::ThisModule().Icon(static_cast<std::uint16_t>(id), afxqt::kStandardIconSize, image,
                              error)) {
    return nullptr;
  }
  QImage pixels(image.width, image.height, QImage::Format_ARGB32);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Pixels lie row by row: in an icon 32 wide, x = 3, y = 2 reads index 67.
      pixels.setPixel(x, y, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
    }
  }
  auto icon = std::make_unique<HICON__>();
  icon->pixmap = QPixmap::fromImage(pixels);
  // The move empties the local pointer, so the handle is taken from the map's entry.
  return cache.emplace(id, std::move(icon)).first->second.get();
}

// On failure the text is emptied, so no earlier string survives in it.
bool LoadString(UINT id, std::string& text) {
  std::u16string found;
  std::string error;
  if (!afx::ThisModule().String(id, found, error)) {
    text.clear();
    return false;
  }
  text = afx::Utf16ToUtf8(found);
  return true;
}

}  // namespace afxbackend
