#pragma once

// The static text control of the Qt backend.

#include <QString>
#include <QStringList>
#include <QWidget>

class QTextLine;

namespace afxqt {

/// `text` as a static control or a button shows it: '&' marks a mnemonic, "&&" is an ampersand.
QString WithoutMnemonicMarks(const QString& text);

/// Tells Qt's accessibility how to read a StaticText: as a label, named by its whole text, as
/// screen readers read Windows' static controls. Once per process, after the application object.
void InstallStaticTextAccessibility();

/// A static text control: aligned, wrapped at word boundaries like the Windows dialog manager's,
/// showing every line that starts inside its rectangle, clipped at its edge.
class StaticText final : public QWidget {
 public:
  StaticText(QString text, Qt::Alignment alignment, QWidget* parent);

  const QString& Text() const { return m_text; }
  Qt::Alignment Alignment() const { return m_alignment; }
  /// The lines as they are shown: each that starts inside the rectangle, even if cut off.
  QStringList VisibleLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  template <typename Visit>
  void Layout(Visit visit) const;

  QString m_text;
  Qt::Alignment m_alignment;
};

}  // namespace afxqt
