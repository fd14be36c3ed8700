// The Win32 calls the framework's users make directly, as the Qt backend stands in for them.

#include <QFileInfo>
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

// The desktop's opener stands in for the help engine: it opens the help file if there is one.
BOOL WinHelp(HWND, LPCSTR lpszHelp, UINT uCommand, DWORD_PTR) {
  if (uCommand == HELP_QUIT) return TRUE;
  const QFileInfo file(QString::fromLocal8Bit(lpszHelp != nullptr ? lpszHelp : ""));
  // No shell: the path goes to the opener as one argument, whatever it holds.
  return file.isFile() &&
         QProcess::startDetached(QStringLiteral("xdg-open"), {file.absoluteFilePath()});
}
