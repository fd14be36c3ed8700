// The Qt backend's message boxes: Qt's own for a message, and the box of a summary and its
// details in a text area that scrolls.

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <string>

#include "framework/Backend.h"
#include "framework/qt/CommonDialogs.h"

namespace afxbackend {

namespace {

// The box of a summary and its details: its widgets, which the layout places.
struct DetailsBoxParts {
  QLabel* icon;
  QLabel* summary;
  QPlainTextEdit* details;
  QDialogButtonBox* buttons;
};

QLabel* MakeIcon(QDialog& box, UINT type) {
  QStyle* style = box.style();
  QStyle::StandardPixmap which = QStyle::SP_MessageBoxWarning;
  if ((type & 0xF0) == MB_ICONERROR) which = QStyle::SP_MessageBoxCritical;
  if ((type & 0xF0) == MB_ICONINFORMATION) which = QStyle::SP_MessageBoxInformation;
  const int iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  auto* icon = new QLabel(&box);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(style->standardIcon(which, nullptr, &box).pixmap(iconSize));
  icon->setProperty("standardPixmap", static_cast<int>(which));
  return icon;
}

DetailsBoxParts MakeDetailsBoxParts(QDialog& box, const std::string& summary,
                                    const std::string& details, UINT type) {
  QLabel* icon = MakeIcon(box, type);
  auto* label = new QLabel(QString::fromLocal8Bit(summary), &box);
  label->setObjectName(QStringLiteral("summary"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Read-only, and yet selectable by the keyboard as by the mouse, so that the lists can be
  // copied whole into a mail; the summary names it for a screen reader.
  auto* text = new QPlainTextEdit(&box);
  text->setObjectName(QStringLiteral("details"));
  text->setReadOnly(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text->setPlainText(QString::fromLocal8Bit(details));
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  label->setBuddy(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  return {icon, label, text, buttons};
}

// X11 learns the frame from the window manager only once the window is mapped: until then,
// room for a caption and borders as tall as common window managers draw them.
QMargins FrameBeforeMapping(QDialog& box) {
  box.winId();
  QMargins frame = box.windowHandle()->frameMargins();
  if (frame.isNull()) frame = QMargins(8, 40, 8, 8);
  return frame;
}

// The box's measures in its style and its text area's font, as AfxLayOutDetailsBox takes them.
AfxDetailsBoxMetrics MeasureDetailsBox(QDialog& box, const DetailsBoxParts& parts,
                                       const QMargins& frame) {
  QStyle* style = box.style();
  const QPlainTextEdit* text = parts.details;
  const QFontMetrics metrics(text->font());
  const QString whole = text->toPlainText();
  // What the text area adds around its lines: its frame, the document's margin, the scroll bar.
  const int around =
      2 * text->frameWidth() + 2 * static_cast<int>(text->document()->documentMargin());
  const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text);
  const int lines = metrics.lineSpacing();
  AfxDetailsBoxMetrics m;
  m.frameWidth = frame.left() + frame.right();
  m.frameHeight = frame.top() + frame.bottom();
  m.margin = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &box);
  m.iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  m.textWidth =
      std::max(metrics.averageCharWidth() * 80, metrics.horizontalAdvance(QChar(0x4E2D)) * 40);
  m.buttonWidth = parts.buttons->sizeHint().width();
  m.buttonHeight = parts.buttons->sizeHint().height();
  m.leastDetailsHeight = 3 * lines + around;
  m.mostDetailsHeight = 24 * lines + around;
  const QLabel* label = parts.summary;
  m.summaryHeight = [label](LONG width) { return label->heightForWidth(static_cast<int>(width)); };
  m.detailsHeight = [metrics, whole, around, scrollBar](LONG width) {
    const int inside = std::max(1, static_cast<int>(width) - around - scrollBar);
    return static_cast<LONG>(
        metrics.boundingRect(QRect(0, 0, inside, 1 << 24), Qt::TextWordWrap, whole).height() +
        around);
  };
  return m;
}

QRect Pixels(const RECT& r) {
  return QRect(static_cast<int>(r.left), static_cast<int>(r.top),
               static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
}

void PlaceDetailsBox(QDialog& box, const DetailsBoxParts& parts, const AfxDetailsBoxLayout& layout,
                     const QMargins& frame) {
  parts.icon->setGeometry(Pixels(layout.icon));
  parts.summary->setGeometry(Pixels(layout.summary));
  parts.details->setGeometry(Pixels(layout.details));
  parts.buttons->setGeometry(Pixels(layout.button));
  const QRect window = Pixels(layout.window);
  box.setFixedSize(window.width() - frame.left() - frame.right(),
                   window.height() - frame.top() - frame.bottom());
  box.move(window.topLeft());
}

}  // namespace

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  QWidget* parent = afxqt::ParentFor(owner);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & 0xF0) {
    case MB_ICONERROR:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONWARNING:
      icon = QMessageBox::Warning;
      break;
    case MB_ICONINFORMATION:
      icon = QMessageBox::Information;
      break;
    default:
      break;
  }
  const bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
  QMessageBox box(icon, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  if (yesNo) {
    // As Windows has it: Yes is the default, and Esc or the close box answers No.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
  }
  box.exec();
  return IDOK;
}

int DetailsBox(HWND owner, const std::string& summary, const std::string& details,
               const std::string& caption, UINT type) {
  QWidget* parent = afxqt::ParentFor(owner);
  QDialog box(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  box.setObjectName(QStringLiteral("detailsBox"));
  box.setWindowTitle(QString::fromLocal8Bit(caption));
  const DetailsBoxParts parts = MakeDetailsBoxParts(box, summary, details, type);
  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
  const QMargins frame = FrameBeforeMapping(box);
  const RECT workArea{area.left(), area.top(), area.left() + area.width(),
                      area.top() + area.height()};
  PlaceDetailsBox(box, parts, AfxLayOutDetailsBox(workArea, MeasureDetailsBox(box, parts, frame)),
                  frame);
  parts.buttons->button(QDialogButtonBox::Ok)->setFocus(Qt::OtherFocusReason);
  box.exec();
  return IDOK;
}

}  // namespace afxbackend
