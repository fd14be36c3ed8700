// The Qt backend's dialog window: a dialog built from its template as Qt widgets, laid out in
// dialog units of its font, its modal loop, painting and icons.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

#include "framework/Backend.h"
#include "framework/qt/CommonDialogs.h"
#include "framework/qt/DialogFont.h"
#include "framework/qt/Handles.h"
#include "framework/qt/ModuleResources.h"
#include "framework/qt/QtWindows.h"
#include "framework/qt/StaticText.h"

class DialogWindow;

struct HWND__ {
  HWND__(CDialog* dialog, const afx::DialogTemplate& dialogTemplate)
      : owner(dialog), style(dialogTemplate.style), font(dialogTemplate) {}

  DialogWindow* widget = nullptr;
  CDialog* owner = nullptr;
  DWORD style = 0;
  afxqt::DialogFont font;
  bool settling = false;  ///< the font has begun to settle: once is enough
  QSize sizeUnits;        ///< the template's, in dialog units
  struct Control {
    QPointer<QWidget> widget;
    QRect units;  ///< its rectangle in the template, in dialog units
    bool visible;
  };
  std::vector<Control> controls;
  /// Where the client area was put when the dialog was centred. A window manager frames the
  /// window around it once it is mapped, so that the frame then lies elsewhere.
  QPoint centredAt;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
};

namespace {

constexpr std::uint16_t kButtonClass = 0x0080;
constexpr std::uint16_t kStaticClass = 0x0082;

QString FromUtf16(const std::u16string& text) { return QString::fromStdU16String(text); }

// Chooses and measures the dialog's font once the dialog is on its way to the screen, where it
// was sized from its template font's own metrics, and lays the dialog out again if the font
// chosen measures otherwise.
void SettleFont(HWND hWnd);

}  // namespace

class DialogWindow final : public QDialog {
 public:
  DialogWindow(HWND hWnd, Qt::WindowFlags flags) : QDialog(nullptr, flags), m_hWnd(hWnd) {}

  // The first expose comes before the first paint: the font is settled by then at the latest,
  // whatever order the event loop takes the queued call and the window system's events in.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched == windowHandle() && !m_hWnd->settling) {
      SettleFont(m_hWnd);
    }
    return QDialog::eventFilter(watched, event);
  }

  void DefaultPaint() {
    if (m_paintEvent != nullptr) QDialog::paintEvent(m_paintEvent);
  }
  QWidget* PaintTarget() { return m_paintEvent != nullptr ? this : nullptr; }
  CWnd* Owner() const { return m_hWnd->owner; }

  void reject() override {
    // Esc, the close box and the window manager's close all arrive here, as IDCANCEL does.
    Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  }

  void SendCommand(int id) { Send(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }

  // Nothing is drawn while the font settles: the window system's first expose would otherwise
  // draw the dialog before its font is chosen or its layout final.
  void HoldPainting() { setUpdatesEnabled(false); }
  // Painting resumes, and the whole dialog is drawn afresh.
  void ResumePainting() {
    m_awaitedSize = QSize();
    setUpdatesEnabled(true);
    repaint();
  }
  // Resumes once the window has `size`, or after a moment in case the window system keeps it
  // from that size.
  void ResumePaintingWhenSized(QSize size) {
    m_awaitedSize = size;
    QTimer::singleShot(kMostPaintingHeld, this, [this] {
      if (!updatesEnabled()) ResumePainting();
    });
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    if (!m_hWnd->settling && windowHandle() != nullptr) {
      windowHandle()->installEventFilter(this);
    }
    // Queued, so that the window is mapped before the font database is loaded.
    if (!m_hWnd->settling) {
      QMetaObject::invokeMethod(
          this, [hWnd = m_hWnd] { SettleFont(hWnd); }, Qt::QueuedConnection);
    }
  }

  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    if (m_awaitedSize.isValid() && event->size() == m_awaitedSize) ResumePainting();
  }

  void paintEvent(QPaintEvent* event) override {
    m_paintEvent = event;
    Send(WM_PAINT, 0);
    m_paintEvent = nullptr;
  }

  void keyPressEvent(QKeyEvent* event) override {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
      AfxSendHelpCommand(m_hWnd->owner);
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  void Send(UINT message, WPARAM wParam) {
    if (m_hWnd->owner != nullptr) m_hWnd->owner->WindowProc(message, wParam, 0);
  }

  static constexpr int kMostPaintingHeld = 200;  // milliseconds

  HWND m_hWnd;
  QPaintEvent* m_paintEvent = nullptr;
  QSize m_awaitedSize;  ///< valid while painting waits for the window to take this size
};

namespace {

QRect ToPixels(QSize base, int x, int y, int cx, int cy) {
  using afxqt::MulDiv;
  return QRect(MulDiv(x, base.width(), 4), MulDiv(y, base.height(), 8), MulDiv(cx, base.width(), 4),
               MulDiv(cy, base.height(), 8));
}

bool CreateControl(HWND hWnd, const afx::DialogItem& item, std::string& error) {
  QWidget* control = nullptr;
  const QString title = FromUtf16(item.title.name);
  if (item.windowClass.Is(kButtonClass) && (item.style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) {
    auto* button = new QPushButton(title, hWnd->widget);
    button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    button->setAutoDefault(false);
    button->setFocusPolicy((item.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    const int id = item.id;
    DialogWindow* dialog = hWnd->widget;
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, id] { dialog->SendCommand(id); });
    control = button;
  } else if (item.windowClass.Is(kStaticClass) && (item.style & SS_TYPEMASK) <= SS_RIGHT) {
    const DWORD type = item.style & SS_TYPEMASK;
    const Qt::Alignment horizontal = type == SS_RIGHT    ? Qt::AlignRight
                                     : type == SS_CENTER ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
    const QString text =
        (item.style & SS_NOPREFIX) != 0 ? title : afxqt::WithoutMnemonicMarks(title);
    control = new afxqt::StaticText(text, horizontal | Qt::AlignTop, hWnd->widget);
  } else {
    error = "dialog item " + std::to_string(item.id) + ": control class not supported";
    return false;
  }
  control->setObjectName(QString::number(item.id));
  // Shown only once the layout has placed it, or Qt would size it from its text and so load the
  // font.
  hWnd->controls.push_back(
      {control, QRect(item.x, item.y, item.cx, item.cy), (item.style & WS_VISIBLE) != 0});
  control->setEnabled((item.style & WS_DISABLED) == 0);
  return true;
}

}  // namespace

namespace afxqt {

QWidget* Widget(HWND hWnd) { return hWnd != nullptr ? hWnd->widget : nullptr; }
QSize BaseUnits(HWND hWnd) { return hWnd != nullptr ? hWnd->font.BaseUnits() : QSize(); }
bool FontSettled(HWND hWnd) { return hWnd != nullptr && hWnd->font.Settled(); }

QWidget* ParentFor(HWND owner) {
  return owner != nullptr && owner->widget->isVisible() ? owner->widget : nullptr;
}

QString StaticControlText(const QWidget* control) {
  const auto* text = dynamic_cast<const afxqt::StaticText*>(control);
  return text != nullptr ? text->Text() : QString();
}

Qt::Alignment StaticControlAlignment(const QWidget* control) {
  const auto* text = dynamic_cast<const afxqt::StaticText*>(control);
  return text != nullptr ? text->Alignment() : Qt::Alignment();
}

QStringList StaticControlLines(const QWidget* control) {
  const auto* text = dynamic_cast<const afxqt::StaticText*>(control);
  return text != nullptr ? text->VisibleLines() : QStringList();
}

}  // namespace afxqt

namespace {

// Where the frame of a dialog whose client area is `size` goes when centred in the work area.
QPoint CentredPosition(HWND hWnd, QSize size) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return hWnd->widget->pos();
  const QRect area = screen->availableGeometry();
  // The whole window is centred where the window system knows its frame before it is shown;
  // X11 learns the frame only from the window manager, after mapping, so there the client area is.
  hWnd->widget->winId();
  const QSize frame = size.grownBy(hWnd->widget->windowHandle()->frameMargins());
  const RECT workArea{area.left(), area.top(), area.left() + area.width(),
                      area.top() + area.height()};
  const POINT at = AfxCenteredPosition(workArea, frame.width(), frame.height());
  return QPoint(static_cast<int>(at.x), static_cast<int>(at.y));
}

// After the dialog's initialisation and before it is shown, as the framework centres dialogs
// that give no position of their own.
// Centred for a client area of `size`, which it may not have yet.
void CenterInWorkArea(HWND hWnd, QSize size) {
  if ((hWnd->style & DS_ABSALIGN) != 0) return;
  const QPoint frameAt = CentredPosition(hWnd, size);
  const QMargins frame = hWnd->widget->windowHandle()->frameMargins();
  hWnd->widget->move(frameAt);
  hWnd->centredAt = frameAt + QPoint(frame.left(), frame.top());
}

QSize DialogPixels(HWND hWnd) {
  return ToPixels(hWnd->font.BaseUnits(), 0, 0, hWnd->sizeUnits.width(), hWnd->sizeUnits.height())
      .size();
}

// Every control at its template rectangle in the font's base units: the one place a control's
// geometry is set.
void PlaceControls(HWND hWnd) {
  const QSize base = hWnd->font.BaseUnits();
  for (const HWND__::Control& control : hWnd->controls) {
    if (control.widget == nullptr) continue;
    const QRect& units = control.units;
    control.widget->setGeometry(
        ToPixels(base, units.x(), units.y(), units.width(), units.height()));
  }
}

void SettleFont(HWND hWnd) {
  if (hWnd->settling) return;
  hWnd->settling = true;
  DialogWindow* widget = hWnd->widget;
  widget->HoldPainting();
  // Out to the window system first: the dialog is mapped while its font is loaded.
  QGuiApplication::sync();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const bool changed = hWnd->font.Settle(screen != nullptr ? screen->size() : QSize());
  widget->setFont(hWnd->font.Font());
  if (!changed) {
    widget->ResumePainting();
    return;
  }
  const bool centred = widget->geometry().topLeft() == hWnd->centredAt;
  const QSize size = DialogPixels(hWnd);
  // Nothing is drawn until the window system has the new size: drawn before, at the old one,
  // the old layout would show for a moment beside the new. The fixed size is let go only for
  // the change.
  PlaceControls(hWnd);
  widget->ResumePaintingWhenSized(size);
  widget->setMinimumSize(0, 0);
  widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (centred) CenterInWorkArea(hWnd, size);
  widget->resize(size);
  widget->setFixedSize(size);
}

void FocusFirstTabStop(HWND hWnd) {
  for (QWidget* child :
       hWnd->widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->focusPolicy() == Qt::StrongFocus && child->isEnabled() && !child->isHidden()) {
      child->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace

namespace afxbackend {

HWND CreateDialogWindow(CDialog* dialog, UINT templateId, CWnd*, std::string& error) {
  afx::DialogTemplate dialogTemplate;
  if (!afx::ThisModule().Dialog(static_cast<std::uint16_t>(templateId), dialogTemplate, error)) {
    return nullptr;
  }
  const DWORD style = dialogTemplate.style;
  Qt::WindowFlags flags = (dialogTemplate.exStyle & WS_EX_APPWINDOW) != 0 ? Qt::Window : Qt::Dialog;
  flags |= Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if ((style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if ((style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
  if ((style & WS_MAXIMIZEBOX) != 0) flags |= Qt::WindowMaximizeButtonHint;

  // Until it is on the screen, the dialog is sized from the metrics of its template's font as
  // Windows has it (SimSun's, which the Song face the package depends on shares); the font is
  // chosen once the window is mapped, before anything is drawn.
  auto hWnd = std::make_unique<HWND__>(dialog, dialogTemplate);
  hWnd->widget = new DialogWindow(hWnd.get(), flags);
  QDialog* widget = hWnd->widget;
  widget->setWindowTitle(FromUtf16(dialogTemplate.title));
  hWnd->sizeUnits = QSize(dialogTemplate.cx, dialogTemplate.cy);
  widget->setSizeGripEnabled((style & WS_THICKFRAME) != 0);
  for (const afx::DialogItem& item : dialogTemplate.items) {
    if (!CreateControl(hWnd.get(), item, error)) {
      delete widget;
      return nullptr;
    }
  }
  widget->setFixedSize(DialogPixels(hWnd.get()));
  PlaceControls(hWnd.get());
  for (const HWND__::Control& control : hWnd->controls) control.widget->setVisible(control.visible);
  widget->move(
      ToPixels(hWnd->font.BaseUnits(), dialogTemplate.x, dialogTemplate.y, 0, 0).topLeft());
  dialog->m_hWnd = hWnd.release();
  if (dialog->WindowProc(WM_INITDIALOG, 0, 0) != 0) FocusFirstTabStop(dialog->m_hWnd);
  CenterInWorkArea(dialog->m_hWnd, dialog->m_hWnd->widget->size());
  return dialog->m_hWnd;
}

INT_PTR RunModal(HWND hWnd) { return hWnd->widget->exec(); }

void EndModal(HWND hWnd, int result) {
  if (hWnd == nullptr) return;
  hWnd->widget->done(result);
  // Hidden on the screen now, not when the caller's work is done.
  QGuiApplication::sync();
}

void DestroyWindow(HWND hWnd) {
  if (hWnd == nullptr) return;
  hWnd->owner = nullptr;
  delete hWnd->widget;
  delete hWnd;
}

bool IsIconic(HWND hWnd) { return hWnd != nullptr && hWnd->widget->isMinimized(); }

RECT ClientRect(HWND hWnd) {
  if (hWnd == nullptr) return RECT{0, 0, 0, 0};
  return RECT{0, 0, hWnd->widget->width(), hWnd->widget->height()};
}

HICON SetIcon(HWND hWnd, HICON hIcon, bool big) {
  if (hWnd == nullptr) return nullptr;
  HICON& slot = big ? hWnd->bigIcon : hWnd->smallIcon;
  const HICON previous = slot;
  slot = hIcon;
  QIcon icon;
  if (hWnd->bigIcon != nullptr) icon.addPixmap(hWnd->bigIcon->pixmap);
  if (hWnd->smallIcon != nullptr && hWnd->smallIcon != hWnd->bigIcon) {
    icon.addPixmap(hWnd->smallIcon->pixmap);
  }
  hWnd->widget->setWindowIcon(icon);
  return previous;
}

HICON GetIcon(HWND hWnd, bool big) {
  if (hWnd == nullptr) return nullptr;
  return big ? hWnd->bigIcon : hWnd->smallIcon;
}

std::vector<CWnd*> FocusChain() {
  std::vector<CWnd*> chain;
  for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
       widget = widget->parentWidget()) {
    const auto* dialog = dynamic_cast<const DialogWindow*>(widget);
    if (dialog != nullptr && dialog->Owner() != nullptr) chain.push_back(dialog->Owner());
  }
  return chain;
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM) {
  if (hWnd == nullptr) return 0;
  switch (message) {
    case WM_PAINT:
      hWnd->widget->DefaultPaint();
      return 0;
    case WM_ICONERASEBKGND: {
      const auto hDC = reinterpret_cast<HDC>(wParam);
      if (hDC == nullptr || !hDC->painter.isActive()) return 0;
      hDC->painter.fillRect(hWnd->widget->rect(), hWnd->widget->palette().window());
      return 1;
    }
    default:
      return 0;
  }
}

HDC BeginPaint(HWND hWnd) {
  QWidget* target = hWnd != nullptr ? hWnd->widget->PaintTarget() : nullptr;
  return target != nullptr ? new HDC__(target) : nullptr;
}

void EndPaint(HWND, HDC hDC) { delete hDC; }

}  // namespace afxbackend
