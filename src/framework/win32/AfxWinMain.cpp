// The process entry point on Windows: WinMain hands the C runtime's arguments to AfxWinMain.

#include "framework/afxwin.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return AfxWinMain(__argc, __argv); }
