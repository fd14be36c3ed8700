#include "framework/qt/DialogFontCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace afxqt {

namespace {

const QByteArray kHeader = QByteArrayLiteral("dialog-fonts 1");
constexpr qint64 kMostBytes = qint64{64} * 1024;
constexpr std::size_t kMostEntries = 16;
// Generous bounds for pixels and weights; a figure outside them is not one this code wrote.
constexpr int kMostPixels = 1000;

bool ToNumber(const QString& text, int lowest, int highest, int& number) {
  bool ok = false;
  number = text.toInt(&ok);
  return ok && number >= lowest && number <= highest && QString::number(number) == text;
}

std::optional<DialogFontEntry> ParseEntry(const QString& line) {
  const QStringList fields = line.split(u'\t');
  if (fields.size() < 6) return std::nullopt;
  DialogFontEntry entry;
  entry.request.face = fields[0];
  int italic = 0;
  int width = 0;
  int height = 0;
  if (!ToNumber(fields[1], 1, kMostPixels, entry.request.pixelSize) ||
      !ToNumber(fields[2], 0, 1000, entry.request.weight) || !ToNumber(fields[3], 0, 1, italic) ||
      !ToNumber(fields[4], 1, kMostPixels, width) || !ToNumber(fields[5], 1, kMostPixels, height)) {
    return std::nullopt;
  }
  entry.request.italic = italic != 0;
  entry.measure.baseUnits = QSize(width, height);
  entry.measure.families = fields.mid(6);
  if (entry.measure.families.contains(QString())) return std::nullopt;
  return entry;
}

// Only where the desktop's cache is: a relative path would land among the user's own files.
bool Placed(const QString& path) { return !path.isEmpty() && QFileInfo(path).isAbsolute(); }

QString Line(const DialogFontEntry& entry) {
  QStringList fields{entry.request.face,
                     QString::number(entry.request.pixelSize),
                     QString::number(entry.request.weight),
                     QString::number(entry.request.italic ? 1 : 0),
                     QString::number(entry.measure.baseUnits.width()),
                     QString::number(entry.measure.baseUnits.height())};
  fields += entry.measure.families;
  return fields.join(u'\t');
}

// What is written must read back as itself: a name holding the file's separators, or a figure
// the reader would not believe, would only be measured and written again at every start.
bool RoundTrips(const DialogFontEntry& entry) {
  const QString line = Line(entry);
  if (line.contains(u'\n') || line.contains(u'\r')) return false;
  const std::optional<DialogFontEntry> back = ParseEntry(line);
  return back && back->request == entry.request && back->measure == entry.measure;
}

}  // namespace

DialogFontCache DialogFontCache::ForThisUser() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return DialogFontCache(folder.isEmpty() ? QString() : folder + QStringLiteral("/dialog-fonts"));
}

std::vector<DialogFontEntry> DialogFontCache::Entries() const {
  std::vector<DialogFontEntry> entries;
  // Nothing but a plain file: opening a pipe would wait for a writer, and the dialog with it.
  if (!Placed(m_path) || !QFileInfo(m_path).isFile()) return entries;
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMostBytes) return entries;
  const QList<QByteArray> lines = file.readAll().split('\n');
  if (lines.isEmpty() || lines.front() != kHeader) return entries;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (auto entry = ParseEntry(QString::fromUtf8(lines[i]))) entries.push_back(*entry);
  }
  return entries;
}

std::optional<DialogFontMeasure> DialogFontCache::Find(const DialogFontRequest& request) const {
  for (const DialogFontEntry& entry : Entries()) {
    if (entry.request == request) return entry.measure;
  }
  return std::nullopt;
}

bool DialogFontCache::Store(const DialogFontEntry& entry) const {
  if (!Placed(m_path) || !RoundTrips(entry)) return false;
  std::vector<DialogFontEntry> entries{entry};
  for (DialogFontEntry& old : Entries()) {
    if (!(old.request == entry.request) && entries.size() < kMostEntries) {
      entries.push_back(std::move(old));
    }
  }
  QByteArray text = kHeader + '\n';
  for (const DialogFontEntry& each : entries) text += Line(each).toUtf8() + '\n';
  if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) return false;
  // Whole or not at all, whichever of two dialogs starting at once writes last.
  QSaveFile file(m_path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

}  // namespace afxqt
