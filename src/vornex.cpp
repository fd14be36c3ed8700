// vornex: starts the main dialog; the process ends when it closes.

#include "vornex.h"

#include "vornexDlg.h"

BEGIN_MESSAGE_MAP(CVornexApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVornexApp::CVornexApp() {}

// The one application object.
CVornexApp theApp;

BOOL CVornexApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  CVornexDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // The dialog is gone: end the process rather than start the application's message loop.
  return FALSE;
}
