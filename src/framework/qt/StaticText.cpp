// The Qt backend's static text control: its wrapping, drawing and what a screen reader reads.

#include "framework/qt/StaticText.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QTextLayout>
#include <utility>
#include <vector>

namespace afxqt {

QString WithoutMnemonicMarks(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

namespace {

class StaticTextAccessible final : public QAccessibleWidget {
 public:
  explicit StaticTextAccessible(StaticText* control)
      : QAccessibleWidget(control, QAccessible::StaticText) {}

  QString text(QAccessible::Text type) const override {
    // The whole text, also the part a font too large for the control cuts off.
    if (type == QAccessible::Name) return static_cast<const StaticText*>(widget())->Text();
    return QAccessibleWidget::text(type);
  }
};

QAccessibleInterface* StaticTextInterface(const QString&, QObject* object) {
  auto* control = dynamic_cast<StaticText*>(object);
  return control != nullptr ? new StaticTextAccessible(control) : nullptr;
}

}  // namespace

void InstallStaticTextAccessibility() { QAccessible::installFactory(StaticTextInterface); }

StaticText::StaticText(QString text, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_alignment(alignment) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

QStringList StaticText::VisibleLines() const {
  QStringList lines;
  Layout([&](const QString& paragraph, const QTextLine& line) {
    lines << paragraph.mid(line.textStart(), line.textLength());
  });
  return lines;
}

void StaticText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  Layout([&](const QString&, const QTextLine& line) { line.draw(&painter, QPointF(0, 0)); });
}

template <typename Visit>
void StaticText::Layout(Visit visit) const {
  qreal y = 0;
  for (const QString& paragraph : m_text.split(u'\n')) {
    QTextLayout layout(paragraph, font());
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QTextLine> fitting;
    bool full = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width());
      // As Windows' static controls: every line that starts inside is drawn, clipped at the
      // edge, so that a font a fraction of a pixel taller than the control loses no line.
      if (y >= height()) {
        full = true;
        break;
      }
      line.setPosition(QPointF(0, y));
      y += line.height();
      fitting.push_back(line);
    }
    layout.endLayout();
    for (const QTextLine& line : fitting) visit(paragraph, line);
    if (full) return;
  }
}

}  // namespace afxqt
