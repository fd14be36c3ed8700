// The framework's window system on Linux: dialogs from their templates as Qt widgets.

#include <langinfo.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Backend.h"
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

std::map<UINT, std::unique_ptr<HICON__>>& IconCache() {
  static std::map<UINT, std::unique_ptr<HICON__>> icons;
  return icons;
}

}  // namespace

namespace afxqt {

QWidget* Widget(HWND hWnd) { return hWnd != nullptr ? hWnd->widget : nullptr; }
QSize BaseUnits(HWND hWnd) { return hWnd != nullptr ? hWnd->font.BaseUnits() : QSize(); }
bool FontSettled(HWND hWnd) { return hWnd != nullptr && hWnd->font.Settled(); }
QPixmap Pixmap(HICON hIcon) { return hIcon != nullptr ? hIcon->pixmap : QPixmap(); }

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

QtMessageHandler g_qtMessages = nullptr;
// What Qt says while it looks for a window system: the reasons for a failure, which the one line
// below replaces, or warnings of a start that went on, which are passed on afterwards.
struct HeldMessage {
  QtMsgType type;
  QString message;
};
std::vector<HeldMessage> g_heldMessages;

void ReportFatalMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    g_heldMessages.push_back({type, message});
    return;
  }
  const CWinApp* app = AfxGetApp();
  // Qt's first sentence says what failed; the advice after it (reinstalling) does not apply.
  QString reason = message.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (const qsizetype stop = reason.indexOf(QLatin1String(". ")); stop >= 0)
    reason.truncate(stop + 1);
  std::fprintf(stderr, "%s: cannot open a window, no window system could be reached: %s\n",
               app != nullptr && app->m_pszExeName != nullptr ? app->m_pszExeName : "vornex",
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

namespace afxbackend {

std::string HelpFilePath(const std::string& exePath) {
  const std::size_t slash = exePath.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : exePath.substr(0, slash);
  std::string name = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
  return dir + "/../share/" + name + "/" + name + ".html";
}

bool Initialize(int& argc, char** argv) {
  if (QApplication::instance() != nullptr) return true;
  // Qt takes options from the arguments it is given; a folder named "-platform" is a folder. It
  // gets the program's name alone, and the application's id as the X resource name, which is
  // what window managers and task bars match to the desktop entry.
  const CWinApp* app = AfxGetApp();
  const char* appId = app != nullptr ? app->m_pszAppID : nullptr;
  static std::string name = argc > 0 ? argv[0] : "vornex";
  static std::string nameOption = "-name";
  static std::string resourceName = appId != nullptr ? appId : "";
  static char* qtArguments[] = {name.data(), nameOption.data(), resourceName.data(), nullptr};
  static int qtCount = appId != nullptr ? 3 : 1;
  // A Wayland client cannot place its windows, and compositors put a dialog without a parent
  // where they like; through Xwayland the dialog is centred as its template asks. So X where the
  // session has it, Wayland where it has only that; a choice the user made stands, and is left
  // as it was for what the program starts.
  const bool choosePlatform =
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY");
  if (choosePlatform) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
  // Without any window system Qt would abort with a core dump and a paragraph of advice; one
  // line on stderr and a failure status say it.
  g_qtMessages = qInstallMessageHandler(ReportFatalMessages);
  static QApplication* application = new QApplication(qtCount, qtArguments);
  qInstallMessageHandler(g_qtMessages);
  if (choosePlatform) qunsetenv("QT_QPA_PLATFORM");
  for (const HeldMessage& held : g_heldMessages) {
    g_qtMessages(held.type, QMessageLogContext(), held.message);
  }
  g_heldMessages.clear();
  afxqt::InstallStaticTextAccessibility();
  if (appId != nullptr) {
    // The X class too, and the Wayland app id: each is what some desktop matches to the entry.
    QCoreApplication::setApplicationName(QString::fromUtf8(appId));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(appId));
  }
  // Qt takes the C library's text as UTF-8 whatever the locale's code set, and so does the
  // framework; the C library's own messages (strerror) come in LC_CTYPE's code set, GBK under
  // zh_CN.GBK. In UTF-8 they read right in a message box, in the language LC_MESSAGES chose.
  if (std::setlocale(LC_CTYPE, nullptr) != nullptr &&
      std::string_view(nl_langinfo(CODESET)) != "UTF-8") {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  // Qt's own texts (a message box's buttons) in the desktop's language, as the dialog speaks it.
  static QTranslator qtTexts;
  if (qtTexts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qtTexts);
  }
  return application != nullptr;
}

}  // namespace afxbackend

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
      pixels.setPixel(x, y, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
    }
  }
  auto icon = std::make_unique<HICON__>();
  icon->pixmap = QPixmap::fromImage(pixels);
  return cache.emplace(id, std::move(icon)).first->second.get();
}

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

int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  QWidget* parent = owner != nullptr && owner->widget->isVisible() ? owner->widget : nullptr;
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
  QWidget* parent = owner != nullptr && owner->widget->isVisible() ? owner->widget : nullptr;
  QDialog box(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  box.setObjectName(QStringLiteral("detailsBox"));
  box.setWindowTitle(QString::fromLocal8Bit(caption));
  QStyle* style = box.style();
  QStyle::StandardPixmap which = QStyle::SP_MessageBoxWarning;
  if ((type & 0xF0) == MB_ICONERROR) which = QStyle::SP_MessageBoxCritical;
  if ((type & 0xF0) == MB_ICONINFORMATION) which = QStyle::SP_MessageBoxInformation;
  const int iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  auto* icon = new QLabel(&box);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(style->standardIcon(which, nullptr, &box).pixmap(iconSize));
  icon->setProperty("standardPixmap", static_cast<int>(which));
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
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setDefault(true);

  const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
  // X11 learns the frame from the window manager only once the window is mapped: until then,
  // room for a caption and borders as tall as common window managers draw them.
  box.winId();
  QMargins frame = box.windowHandle()->frameMargins();
  if (frame.isNull()) frame = QMargins(8, 40, 8, 8);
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
  m.iconSize = iconSize;
  m.textWidth =
      std::max(metrics.averageCharWidth() * 80, metrics.horizontalAdvance(QChar(0x4E2D)) * 40);
  m.buttonWidth = buttons->sizeHint().width();
  m.buttonHeight = buttons->sizeHint().height();
  m.leastDetailsHeight = 3 * lines + around;
  m.mostDetailsHeight = 24 * lines + around;
  m.summaryHeight = [label](LONG width) { return label->heightForWidth(static_cast<int>(width)); };
  m.detailsHeight = [&](LONG width) {
    const int inside = std::max(1, static_cast<int>(width) - around - scrollBar);
    return static_cast<LONG>(
        metrics.boundingRect(QRect(0, 0, inside, 1 << 24), Qt::TextWordWrap, whole).height() +
        around);
  };
  const RECT workArea{area.left(), area.top(), area.left() + area.width(),
                      area.top() + area.height()};
  const AfxDetailsBoxLayout layout = AfxLayOutDetailsBox(workArea, m);
  const auto pixels = [](const RECT& r) {
    return QRect(static_cast<int>(r.left), static_cast<int>(r.top),
                 static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
  };
  icon->setGeometry(pixels(layout.icon));
  label->setGeometry(pixels(layout.summary));
  text->setGeometry(pixels(layout.details));
  buttons->setGeometry(pixels(layout.button));
  const QRect window = pixels(layout.window);
  box.setFixedSize(window.width() - frame.left() - frame.right(),
                   window.height() - frame.top() - frame.bottom());
  box.move(window.topLeft());
  ok->setFocus(Qt::OtherFocusReason);
  box.exec();
  return IDOK;
}

bool WinHelp(HWND owner, const std::string& helpFile, UINT command, DWORD_PTR data) {
  return ::WinHelp(owner, helpFile.c_str(), command, data) != FALSE;
}

namespace {

// Qt's own file dialogs keep their history in the user's QtProject.conf; the program keeps
// nothing. Under a file, no settings file can ever be made.
void KeepNoDialogHistory() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

}  // namespace

bool ChooseSaveFile(HWND owner, const std::string& folder, const std::string& name,
                    const std::string& extension,
                    const std::vector<std::pair<std::string, std::string>>& filters,
                    std::string& chosen) {
  QWidget* parent = owner != nullptr && owner->widget->isVisible() ? owner->widget : nullptr;
  KeepNoDialogHistory();
  QString start = QFile::decodeName(folder.c_str());
  if (start.isEmpty()) {
    start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
  }
  QStringList nameFilters;
  for (const auto& [description, patterns] : filters) {
    // Windows shows the description alone, so it often names its patterns already; Qt reads
    // them from its last parentheses, and adds none where they are there.
    const QString text = QString::fromLocal8Bit(description);
    nameFilters << (text.endsWith(QLatin1Char(')'))
                        ? text
                        : QStringLiteral("%1 (%2)").arg(
                              text, QString::fromLocal8Bit(patterns).replace(QLatin1Char(';'),
                                                                             QLatin1Char(' '))));
  }
  // The desktop's own dialog where Qt has one for it (GTK's, KDE's, the portal's), Qt's else.
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(start);
  if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
  dialog.setDefaultSuffix(QString::fromLocal8Bit(extension));
  dialog.selectFile(QString::fromLocal8Bit(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosen = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
  return !chosen.empty();
}

bool ChooseFolder(HWND owner, const std::string& start, const std::string& title,
                  std::string& chosen) {
  QWidget* parent = owner != nullptr && owner->widget->isVisible() ? owner->widget : nullptr;
  KeepNoDialogHistory();
  // The desktop's own chooser where Qt has one for it (GTK's, KDE's, the portal's), Qt's else.
  const QString folder = QFileDialog::getExistingDirectory(parent, QString::fromUtf8(title),
                                                           QFile::decodeName(start.c_str()),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return false;
  chosen = QFile::encodeName(folder).toStdString();
  return true;
}

// Esc, the close box and the button all cancel; nothing else ends it.
struct ProgressWindow final : public QDialog {
  ProgressWindow(const std::string& title, const std::string& cancelLabel)
      : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint),
        label(new QLabel(this)),
        button(new QPushButton(QString::fromLocal8Bit(cancelLabel), this)) {
    setObjectName(QStringLiteral("progress"));
    setWindowTitle(QString::fromLocal8Bit(title));
    label->setObjectName(QStringLiteral("progressText"));
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 44);
    button->setObjectName(QStringLiteral("cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(button, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    button->setDefault(true);
  }

  void reject() override {
    cancelled = true;
    hide();
  }

  QLabel* label;
  QPushButton* button;
  bool cancelled = false;
};

ProgressWindow* CreateProgressWindow(const std::string& title, const std::string& cancelLabel) {
  return new ProgressWindow(title, cancelLabel);
}

bool ShowProgress(ProgressWindow* window, const std::string& text) {
  if (window->cancelled) return false;
  window->label->setText(QString::fromLocal8Bit(text));
  if (!window->isVisible()) {
    window->show();
    window->raise();
    window->activateWindow();
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return !window->cancelled;
}

void DestroyProgressWindow(ProgressWindow* window) {
  delete window;
  QGuiApplication::sync();
}

}  // namespace afxbackend
