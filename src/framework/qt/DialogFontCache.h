#pragma once

// What a dialog's font measured on this desktop in an earlier run. Loading the font database to
// measure it takes longer than everything else a dialog does before it is shown, so a dialog is
// sized from the last run's figures, shown, and measured again once it is on the screen.

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace afxqt {

/// What a dialog template asks of its font, at this screen's resolution.
struct DialogFontRequest {
  QString face;
  int pixelSize = 0;
  int weight = 0;
  bool italic = false;

  bool operator==(const DialogFontRequest& other) const {
    return face == other.face && pixelSize == other.pixelSize && weight == other.weight &&
           italic == other.italic;
  }
};

/// The installed families the request came to, in order of choice, and their base units.
struct DialogFontMeasure {
  QStringList families;
  QSize baseUnits;

  bool operator==(const DialogFontMeasure& other) const {
    return families == other.families && baseUnits == other.baseUnits;
  }
  bool operator!=(const DialogFontMeasure& other) const { return !(*this == other); }
};

struct DialogFontEntry {
  DialogFontRequest request;
  DialogFontMeasure measure;
};

/// A small text file of entries, newest first. A file that is missing, unreadable or not in this
/// form is the same as an empty one: it is a cache, and the dialog is measured again after all.
class DialogFontCache {
 public:
  explicit DialogFontCache(QString path) : m_path(std::move(path)) {}

  /// The user's own: "dialog-fonts" in the application's folder of the desktop's cache.
  static DialogFontCache ForThisUser();

  const QString& Path() const { return m_path; }
  std::vector<DialogFontEntry> Entries() const;
  std::optional<DialogFontMeasure> Find(const DialogFontRequest& request) const;
  /// Puts the entry first, in place of any for the same request, and replaces the file whole.
  /// False when the file could not be written, or when a name would not survive the round trip.
  bool Store(const DialogFontEntry& entry) const;

 private:
  QString m_path;
};

}  // namespace afxqt
