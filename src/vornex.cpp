// vornex: starts the main dialog in the folder it is given; the process ends when it closes.

#include "vornex.h"

#include <string>

#include "platform/FileSystem.h"
#include "platform/FileUri.h"
#include "platform/Process.h"
#include "texts/Printable.h"
#include "vornexDlg.h"

namespace {

// vornex [--choose-folder] [--recursive] [FOLDER]: the folder to work in, or, with
// --choose-folder and none named (a start from the desktop's menu), the folder chooser; else the
// working directory. --recursive takes the folders below it too.
class CVornexCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override {
    if (bFlag && std::string(pszParam) == "choose-folder") {
      m_bChooseFolder = true;
    } else if (bFlag && std::string(pszParam) == "recursive") {
      m_bRecursive = true;
    } else if (bFlag || !m_strFileName.empty()) {
      m_bError = true;
    } else {
      CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
    }
  }

  bool m_bChooseFolder = false;
  bool m_bRecursive = false;
  bool m_bError = false;
};

}  // namespace

BEGIN_MESSAGE_MAP(CVornexApp, CWinApp)
ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CVornexApp::CVornexApp() { SetAppID(VORNEX_APP_ID); }

// The one application object.
CVornexApp theApp;

BOOL CVornexApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  if (!EnterFolder()) return FALSE;

  CVornexDlg dlg;
  dlg.m_options = m_options;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // The dialog is gone: end the process rather than start the application's message loop.
  return FALSE;
}

int CVornexApp::ExitInstance() { return m_nExitCode; }

bool CVornexApp::EnterFolder() {
  m_nExitCode = 0;
  CVornexCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  if (cmdInfo.m_bError) {
    AfxMessageBox(IDS_USAGE, MB_ICONERROR);
    m_nExitCode = 2;
    return false;
  }
  m_options.recursive = cmdInfo.m_bRecursive;
  std::string folder = cmdInfo.m_strFileName;
  if (folder.empty() && cmdInfo.m_bChooseFolder) {
    CFolderPickerDialog picker(platform::HomeFolder().c_str());
    AfxLoadString(IDS_CHOOSE_FOLDER, picker.m_title);
    if (picker.DoModal() != IDOK) return false;  // cancelled: nothing to do, nothing written
    folder = picker.GetFolderPath();
  }
  if (folder.empty()) return true;

  platform::SystemError error;
  if (platform::IsFileUri(folder)) {
    std::string path;
    if (!platform::PathFromFileUri(folder, path)) {
      AfxLoadString(IDS_NOT_A_LOCAL_FOLDER, error.reason);
      return TellCannotEnter(folder, error);
    }
    folder = path;
  }
  if (!platform::ChangeDirectory(folder, error)) return TellCannotEnter(folder, error);
  return true;
}

bool CVornexApp::TellCannotEnter(const std::string& folder, const platform::SystemError& error) {
  std::string message;
  AfxFormatString2(message, IDS_FAILED_OPEN_FOLDER, texts::Printable(folder).c_str(),
                   error.reason.c_str());
  AfxMessageBox(message.c_str(), MB_ICONERROR);
  m_nExitCode = 1;
  return false;
}
