#pragma once

// A dialog template's font on this desktop: which installed face stands for it, and its dialog
// base units, the unit of every position and size in the template.

#include <QFont>
#include <QSize>
#include <QString>

#include "framework/resources/ResourceFormats.h"

namespace afxqt {

/// number * numerator / denominator, rounded half away from zero, as Windows' MulDiv.
int MulDiv(int number, int numerator, int denominator);

/// The base units of a dialog template's font before the font is loaded: SimSun's, half as wide
/// as it is high, at the template's pixel size.
QSize TemplateFontBaseUnits(int pixelSize);
/// Whether a font's measure may size a dialog: no unit of nothing, none larger than the screen.
bool UsableBaseUnits(QSize measured, QSize screen);

/// Loading the font database to choose and measure a face takes longer than everything else a
/// dialog does before it is shown, so the font starts out as the template's face is on Windows,
/// unmeasured, and settles once the dialog is on its way to the screen.
class DialogFont {
 public:
  /// The template's face, size, weight and slant, at the primary screen's resolution.
  explicit DialogFont(const afx::DialogTemplate& dialogTemplate);

  QSize BaseUnits() const { return m_baseUnits; }
  bool Settled() const { return m_settled; }
  /// Chooses the installed face and measures it. True if the base units changed, so that the
  /// dialog must be laid out again; a measure that is not usable on `screen` is not taken.
  bool Settle(QSize screen);
  /// What the dialog draws with, once settled.
  const QFont& Font() const { return m_font; }

 private:
  QString m_face;
  int m_pixelSize = 0;
  int m_weight = 0;
  bool m_italic = false;
  QFont m_font;
  QSize m_baseUnits;
  bool m_settled = false;
};

}  // namespace afxqt
