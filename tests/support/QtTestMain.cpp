// main() of the test executables that drive the dialog: the framework started, and Qt's
// offscreen platform unless the environment names another, so that no display is needed, not
// even to list the tests.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "framework/afxwin.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!AfxWinInit(argc, argv)) return 1;
  return RUN_ALL_TESTS();
}
