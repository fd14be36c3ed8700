// The Qt backend's file and folder choosers: the desktop's own where Qt has them, keeping no
// history.

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <string>
#include <utility>
#include <vector>

#include "framework/Backend.h"
#include "framework/qt/CommonDialogs.h"

namespace afxbackend {

namespace {

// Qt's own file dialogs keep their history in the user's QtProject.conf; the program keeps
// nothing. Under a file, no settings file can ever be made.
void KeepNoDialogHistory() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

}  // namespace

bool ChooseSaveFile(HWND owner, const std::string& folder, const std::string& name,
                    const std::string& extension,
                    const std::vector<std::pair<std::string, std::string>>& filters,
                    std::string& chosen) {
  QWidget* parent = afxqt::ParentFor(owner);
  KeepNoDialogHistory();
  QString start = QFile::decodeName(folder.c_str());
  if (start.isEmpty()) {
    start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(start).isDir()) start = QDir::homePath();
  }
  QStringList nameFilters;
  for (const auto& [description, patterns] : filters) {
    // Windows shows the description alone, so it often names its patterns already; Qt reads
    // them from its last parentheses, and adds none where they are there.
    const QString text = QString::fromLocal8Bit(description);
    nameFilters << (text.endsWith(QLatin1Char(')'))
                        ? text
                        : QStringLiteral("%1 (%2)").arg(
                              text, QString::fromLocal8Bit(patterns).replace(QLatin1Char(';'),
                                                                             QLatin1Char(' '))));
  }
  // The desktop's own dialog where Qt has one for it (GTK's, KDE's, the portal's), Qt's else.
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(start);
  if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
  dialog.setDefaultSuffix(QString::fromLocal8Bit(extension));
  dialog.selectFile(QString::fromLocal8Bit(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosen = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
  return !chosen.empty();
}

bool ChooseFolder(HWND owner, const std::string& start, const std::string& title,
                  std::string& chosen) {
  QWidget* parent = afxqt::ParentFor(owner);
  KeepNoDialogHistory();
  // The desktop's own chooser where Qt has one for it (GTK's, KDE's, the portal's), Qt's else.
  const QString folder = QFileDialog::getExistingDirectory(parent, QString::fromUtf8(title),
                                                           QFile::decodeName(start.c_str()),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return false;
  chosen = QFile::encodeName(folder).toStdString();
  return true;
}

}  // namespace afxbackend
