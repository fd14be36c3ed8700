// The Qt backend's start: the window system found and started for the process, with what Qt says
// meanwhile; and where the help lies and how it opens.

#include <langinfo.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Backend.h"
#include "framework/qt/StaticText.h"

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

bool WinHelp(HWND owner, const std::string& helpFile, UINT command, DWORD_PTR data) {
  return ::WinHelp(owner, helpFile.c_str(), command, data) != FALSE;
}

}  // namespace afxbackend
