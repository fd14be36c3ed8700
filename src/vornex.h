// vornex: the application object.
#pragma once

#include "framework/afxwin.h"
#include "res/resource.h"

class CVornexApp : public CWinApp {
 public:
  CVornexApp();

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CVornexApp theApp;
