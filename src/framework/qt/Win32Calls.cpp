// The Win32 calls the framework's users make directly, as the Qt backend stands in for them.

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

#include "framework/qt/Handles.h"
#include "framework/wintypes.h"

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
      return afxqt::kStandardIconSize;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return afxqt::kSmallIconSize;
    default:
      return 0;
  }
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
  if (hDC == nullptr || hIcon == nullptr || !hDC->painter.isActive()) return FALSE;
  hDC->painter.drawPixmap(x, y, hIcon->pixmap);
  return TRUE;
}

namespace {

// Whether the desktop has an application for files of `type`: xdg-open would start, find none,
// and fail where nobody sees it.
bool SomethingOpens(const QString& type) {
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), type});
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0) {
    query.kill();
    return false;
  }
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

// The desktop's opener stands in for the help engine: it opens the help file if there is one
// and the desktop has something to open it with.
BOOL WinHelp(HWND, LPCSTR lpszHelp, UINT uCommand, DWORD_PTR) {
  if (uCommand == HELP_QUIT) return TRUE;
  const QFileInfo file(QString::fromLocal8Bit(lpszHelp != nullptr ? lpszHelp : ""));
  if (!file.isFile()) return FALSE;
  const QString type = QMimeDatabase().mimeTypeForFile(file).name();
  // No shell: the path goes to the opener as one argument, whatever it holds.
  return SomethingOpens(type) &&
         QProcess::startDetached(QStringLiteral("xdg-open"), {file.canonicalFilePath()});
}
