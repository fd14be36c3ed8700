// vornex: the application object.
#pragma once

#include <string>

#include "framework/afxwin.h"
#include "platform/FileSystem.h"
#include "programfile/WriteProgramFile.h"
#include "res/resource.h"

class CVornexApp : public CWinApp {
 public:
  CVornexApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

  DECLARE_MESSAGE_MAP()

 private:
  /// Into the folder the command line names or the user chooses; false, told, if there is none.
  bool EnterFolder();
  bool TellCannotEnter(const std::string& folder, const platform::SystemError& error);

  int m_nExitCode = 0;
  programfile::Options m_options;  ///< the dialog's: `recursive`, the folders below the folder too
};

extern CVornexApp theApp;
