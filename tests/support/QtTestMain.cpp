// main() of the test executables that drive the dialog: the framework started, and Qt's
// offscreen platform unless the environment names another, so that no display is needed, not
// even to list the tests. The dialog's font cache starts empty, in a folder of the run's own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

#include "framework/afxwin.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir cache;
  if (!cache.isValid()) return 1;
  qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
  if (!AfxWinInit(argc, argv)) return 1;
  return RUN_ALL_TESTS();
}
