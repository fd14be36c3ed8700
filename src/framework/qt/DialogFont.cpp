// A dialog template's font on this desktop: the face chosen for it and its measured base units.

#include "framework/qt/DialogFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <algorithm>

namespace afxqt {

namespace {

// Whether a family's name says it is a Song (Ming) face, a serif face, as SimSun is.
bool IsSongStyle(const QString& family) {
  for (const char* mark : {"Serif", "Song", "Sung", "Ming", "宋", "明"}) {
    if (family.contains(QString::fromUtf8(mark), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// "宋体" and its kin become the installed face itself, or the closest face installed: the layout
// is measured in SimSun's units, which UMing matches; then Song-style faces, which look like it;
// only then any Simplified Chinese face.
QStringList DialogFamilies(const QString& face) {
  QStringList families;
  // The installed families by name: hasFamily() would ask fontconfig to resolve every missing
  // name as an alias, which took half of the start-up.
  const QStringList installed = QFontDatabase::families();
  const auto add = [&families, &installed](const QString& family) {
    if (!families.contains(family) && installed.contains(family, Qt::CaseInsensitive)) {
      families << family;
    }
  };
  if (!face.isEmpty()) add(face);
  for (const char* song : {"SimSun", "AR PL UMing CN", "AR PL SungtiL GB", "Noto Serif CJK SC"}) {
    add(QString::fromUtf8(song));
  }
  // A face made for the mainland before its Hong Kong, Taiwan, Japanese or Korean cuts, which
  // draw some of the same characters differently.
  QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  std::stable_partition(chinese.begin(), chinese.end(), [](const QString& family) {
    static const QRegularExpression mainland(QStringLiteral("\\b(SC|CN|GB|Hans)\\b"));
    return mainland.match(family).hasMatch();
  });
  for (const QString& family : chinese) {
    if (IsSongStyle(family)) add(family);
  }
  for (const QString& family : chinese) add(family);
  return families;
}

// As the Windows dialog manager measures them: half the average width of the 52 letters, rounded,
// and the font's height.
QSize BaseUnitsOf(const QFont& font) {
  const QFontMetrics metrics(font);
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return QSize((letters / 26 + 1) / 2, metrics.height());
}

}  // namespace

int MulDiv(int number, int numerator, int denominator) {
  const long long product = static_cast<long long>(number) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

QSize TemplateFontBaseUnits(int pixelSize) { return QSize((pixelSize + 1) / 2, pixelSize); }

bool UsableBaseUnits(QSize measured, QSize screen) {
  return measured.width() > 0 && measured.height() > 0 && measured.width() <= screen.width() &&
         measured.height() <= screen.height();
}

DialogFont::DialogFont(const afx::DialogTemplate& dialogTemplate)
    : m_face(QString::fromStdU16String(dialogTemplate.typeface)),
      m_weight(dialogTemplate.weight),
      m_italic(dialogTemplate.italic != 0) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 96;
  m_pixelSize = MulDiv(dialogTemplate.pointSize != 0 ? dialogTemplate.pointSize : 9, dpi, 72);
  m_baseUnits = TemplateFontBaseUnits(m_pixelSize);
}

bool DialogFont::Settle(QSize screen) {
  m_settled = true;
  m_font = QFont();
  const QStringList families = DialogFamilies(m_face);
  if (!families.isEmpty()) m_font.setFamilies(families);
  m_font.setPixelSize(m_pixelSize);
  if (m_weight != 0) m_font.setWeight(static_cast<QFont::Weight>(qBound(100, m_weight, 900)));
  m_font.setItalic(m_italic);
  const QSize measured = BaseUnitsOf(m_font);
  // A figure no real font gives would size the window past the screen, or to nothing.
  if (!UsableBaseUnits(measured, screen) || measured == m_baseUnits) return false;
  m_baseUnits = measured;
  return true;
}

}  // namespace afxqt
