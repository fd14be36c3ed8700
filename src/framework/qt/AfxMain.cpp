// The process entry point on Linux: the framework started as AfxWinMain starts it on Windows.

#include "framework/afxwin.h"
#include "platform/Process.h"

int main(int argc, char** argv) {
  // Before the toolkit opens anything: its connection to the display must not become stderr.
  if (!platform::OpenStandardDescriptors()) return 1;
  return AfxWinMain(argc, argv);
}
