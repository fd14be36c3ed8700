// The main dialog's behaviour as the user meets it, on Qt's offscreen platform: the keys and
// buttons, the messages, and the files it writes or leaves alone.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "framework/qt/QtWindows.h"
#include "programfile/WriteProgramFile.h"
#include "support/DialogFixture.h"
#include "support/FailingCalls.h"
#include "support/GeneratorChild.h"
#include "support/ProgramFileText.h"
#include "support/TestSupport.h"
#include "support/TooFewFiles.h"
#include "vornex.h"
#include "vornexDlg.h"

namespace {

using testsupport::DetailsBoxParts;
using testsupport::DialogTest;
using testsupport::ListNames;
using testsupport::MessageBoxWatcher;
using testsupport::PartsOf;
using testsupport::ReadFile;
using testsupport::SeenBox;
using testsupport::TempDir;
using testsupport::TestDlg;
using testsupport::WriteFile;

TEST_F(DialogTest, EnterHidesTheDialogAndThenWritesTheFile) {
  WriteFile(m_dir / "A1.asc", "drawing");
  bool hidden = false;
  bool writtenBeforeHidden = false;
  const INT_PTR result = Run([&](QWidget* dialog) {
    struct Filter : QObject {
      std::function<void()> onHide;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) onHide();
        return false;
      }
    };
    auto* filter = new Filter;
    filter->setParent(dialog);
    filter->onHide = [&] {
      if (hidden) return;
      hidden = true;
      writtenBeforeHidden = !NothingWritten();
    };
    dialog->installEventFilter(filter);
    Press(dialog, Qt::Key_Return);
  });

  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(writtenBeforeHidden);
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg"),
            "X: FY\r\nK: N \"" + m_dir.Path() +
                "/A1.asc\"\r\nK: ^@\r\nK: N\r\nX: FX\r\nK: GF\r\nK: ^@\r\n"
                "E : END\r\nE : **** END OF SESSION ****\r\n");
  EXPECT_TRUE(m_boxes.Seen().empty()) << "a success shows nothing";
}

TEST_F(DialogTest, ClickingTheButtonWritesTheFile) {
  const INT_PTR result =
      Run([&](QWidget* dialog) { QTest::mouseClick(Controls(dialog)[0], Qt::LeftButton); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg").size(), 56u);
  EXPECT_TRUE(m_boxes.Seen().empty());
}

// For a whole tree the button writes one file and one box says what it holds, with all there is
// to tell.
TEST_F(DialogTest, ForATreeOneBoxSaysWhatWasWrittenWithWhatToTell) {
  WriteFile(m_dir / "A1.asc", "drawing");
  QDir(QString::fromStdString(m_dir.Path())).mkpath(QStringLiteral("sub/deeper"));
  QDir(QString::fromStdString(m_dir.Path())).mkpath(QStringLiteral("plain"));
  WriteFile(m_dir / "sub/deeper/a1.ASC", "drawing");
  WriteFile(m_dir / "plain/P1.asc", "drawing");
  WriteFile(m_dir / "plain/say\"no\".asc", "drawing");
  m_dlg.m_options.recursive = true;

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  const auto paths = testsupport::ParseDrawingPaths(ReadFile(m_dir / "vornex.prg"));
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], m_dir / "A1.asc");
  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const SeenBox& box = m_boxes.Seen()[0];
  EXPECT_FALSE(box.withDetails) << "a short summary is a plain message box";
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.text.toStdString(),
            "已生成" + m_dir.Path() +
                "/vornex.prg：共3个图纸，来自3个文件夹。\n\n"
                "下列文件或文件夹的名称中含有程序文件无法写入的字符，没有列入文件：\n"
                "plain/say\"no\".asc（含有双引号）\n请改名后再次生成。\n\n"
                "下列名称出现了不止一次：在多个文件夹中，或在同一文件夹中只有字母大小写不同。"
                "I-Deas按图纸名称写入CGM文件，这些图纸的CGM文件会互相覆盖："
                "\na1.ASC：" +
                m_dir.Path() + "，" + m_dir.Path() + "/sub/deeper");
}

// Names of one folder that differ only in letter case take one CGM name: the box says so for one
// folder's run too, and the file lists them all.
TEST_F(DialogTest, NamesOfOneFolderDifferingInLetterCaseAreTold) {
  WriteFile(m_dir / "A1.asc", "drawing");
  WriteFile(m_dir / "a1.ASC", "drawing");
  std::vector<std::string> twins;  // in the listing's order
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (name == "A1.asc" || name == "a1.ASC") twins.push_back(name);
  }
  VORNEX_REQUIRE(twins.size() == 2, "needs a file system that tells letter case apart");

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  EXPECT_EQ(testsupport::ParseDrawingPaths(ReadFile(m_dir / "vornex.prg")).size(), 2u);
  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const SeenBox& box = m_boxes.Seen()[0];
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.text.toStdString(),
            "已生成" + m_dir.Path() +
                "/vornex.prg，但下列名称只有字母大小写不同。I-Deas按图纸名称写入CGM文件，"
                "这些图纸的CGM文件会互相覆盖：\n" +
                twins[0] + "，" + twins[1]);
}

TEST_F(DialogTest, ForATreeWithNothingToTellTheBoxSaysWhatItHolds) {
  QDir(QString::fromStdString(m_dir.Path())).mkpath(QStringLiteral("a/b"));
  WriteFile(m_dir / "a/b/B1.asc", "drawing");
  m_dlg.m_options.recursive = true;

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  EXPECT_EQ(testsupport::ParseDrawingPaths(ReadFile(m_dir / "vornex.prg")),
            std::vector<std::string>{m_dir / "a/b/B1.asc"});
  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  EXPECT_EQ(m_boxes.Seen()[0].icon, QMessageBox::Information);
  EXPECT_EQ(m_boxes.Seen()[0].text.toStdString(),
            "已生成" + m_dir.Path() + "/vornex.prg：共1个图纸，来自1个文件夹。");
}

// A tree with much to tell, as on a screen too small for it: the box fits the screen it opens on,
// the summary above, the lists in a text area that scrolls, can be selected and copied, and reads
// to a screen reader by the summary's name; OK on the screen with the focus.
TEST_F(DialogTest, ALongSummaryFitsTheScreenWithItsListsInATextAreaThatScrolls) {
  for (int i = 1; i <= 15; ++i) {
    const std::string folder = m_dir / ("共享 " + std::to_string(i));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    for (int n = 1; n <= 20; ++n) WriteFile(folder + "/A" + std::to_string(n) + ".asc", "drawing");
  }
  m_dlg.m_options.recursive = true;
  QRect area;
  QRect frame;
  QRect client;
  QRect ok;
  bool okShown = false;
  bool okFocused = false;
  bool readOnly = false;
  int scrollRange = 0;
  QString selected;
  QString copied;
  QString readAs;
  QString readText;
  QAccessible::Role role = QAccessible::NoRole;
  m_boxes.onDetailsBox = [&](QWidget* box) {
    const DetailsBoxParts parts = PartsOf(box);
    if (parts.details == nullptr || parts.ok == nullptr) return;
    area = box->screen()->availableGeometry();
    frame = box->frameGeometry();
    client = box->rect();
    ok = QRect(parts.ok->mapTo(box, QPoint(0, 0)), parts.ok->size());
    okShown = parts.ok->isVisible();
    okFocused = box->focusWidget() == parts.ok;
    readOnly = parts.details->isReadOnly();
    scrollRange = parts.details->verticalScrollBar()->maximum();
    parts.details->setFocus();
    QTest::keyClick(parts.details, Qt::Key_A, Qt::ControlModifier);
    selected = parts.details->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n'));
    QTest::keyClick(parts.details, Qt::Key_C, Qt::ControlModifier);
    copied = QGuiApplication::clipboard()->text();
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(parts.details);
    if (text != nullptr) {
      role = text->role();
      readAs = text->text(QAccessible::Name);
      if (text->textInterface() != nullptr) {
        readText = text->textInterface()->text(0, text->textInterface()->characterCount());
      }
    }
  };

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const SeenBox& box = m_boxes.Seen()[0];
  ASSERT_TRUE(box.withDetails);
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.summary.toStdString(),
            "已生成" + m_dir.Path() + "/vornex.prg：共300个图纸，来自15个文件夹。");
  EXPECT_TRUE(box.details.startsWith(QStringLiteral("另外，I-Deas不支持")))
      << box.details.toStdString();
  EXPECT_GE(box.details.count(QStringLiteral("共享 ")), 300);
  EXPECT_TRUE(area.contains(frame))
      << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_TRUE(client.contains(ok));
  EXPECT_TRUE(okShown);
  EXPECT_TRUE(okFocused);
  EXPECT_TRUE(readOnly);
  EXPECT_GT(scrollRange, 0);
  EXPECT_EQ(selected, box.details);
  EXPECT_EQ(copied, box.details);
  EXPECT_EQ(role, QAccessible::EditableText);
  EXPECT_EQ(readAs, box.summary);
  EXPECT_EQ(readText, box.details);
  EXPECT_EQ(box.buttons,
            QStringList{QLocale::system().language() == QLocale::Chinese ? QStringLiteral("确定")
                                                                         : QStringLiteral("OK")});
}

// The walk slowed down as on a share far away: the progress window comes up with the counts,
// and its Cancel stops the walk, leaving the old file as it was and nothing beside it.
TEST_F(DialogTest, ALongWalkShowsItsProgressAndCancelLeavesTheOldFile) {
  for (int i = 0; i < 40; ++i) {
    const std::string folder = m_dir / ("f" + std::to_string(i));
    QDir().mkpath(QString::fromStdString(folder));
    WriteFile(folder + "/A" + std::to_string(i) + ".asc", "drawing");
  }
  WriteFile(m_dir / "vornex.prg", "old");
  const auto before = ListNames(m_dir.Path());
  m_dlg.m_options.recursive = true;
  QString shown;
  bool cancelled = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() != QStringLiteral("progress") || !window->isVisible()) continue;
      const auto* text = window->findChild<QLabel*>(QStringLiteral("progressText"));
      auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cancel"));
      if (text == nullptr || cancel == nullptr || cancelled) continue;
      // Once it has counted something.
      if (!text->text().startsWith(QStringLiteral("已查看")) ||
          text->text().startsWith(QStringLiteral("已查看0个"))) {
        continue;
      }
      shown = text->text();
      cancelled = true;
      cancel->click();
    }
  });
  watcher.start(20);
  // Listed several at once, the forty folders still take seconds.
  setenv("VORNEX_SLOW_LISTING", "160", 1);

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });
  unsetenv("VORNEX_SLOW_LISTING");

  EXPECT_TRUE(cancelled) << "no progress window came up";
  EXPECT_TRUE(
      shown.contains(QRegularExpression(QStringLiteral("^已查看\\d+个文件夹，找到\\d+个图纸……$"))))
      << shown.toStdString();
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg"), "old");
  EXPECT_EQ(ListNames(m_dir.Path()), before);
  EXPECT_TRUE(m_boxes.Seen().empty()) << "a cancel is the user's own: nothing to tell";
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(window->objectName() == QStringLiteral("progress") && window->isVisible());
  }
}

TEST_F(DialogTest, EscapeAndCloseWriteNothing) {
  for (const bool byClose : {false, true}) {
    TestDlg dlg;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = afxqt::Widget(dlg.GetSafeHwnd());
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
      if (byClose) {
        dialog->close();
      } else {
        Press(dialog, Qt::Key_Escape);
      }
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << (byClose ? "close" : "Esc");
    EXPECT_TRUE(NothingWritten());
  }
  EXPECT_TRUE(m_boxes.Seen().empty());
}

TEST_F(DialogTest, F1WithoutAHelpFileSaysSoAndTheDialogStaysOpen) {
  const std::string helpFile = m_dir / "missing.html";
  theApp.m_pszHelpFilePath = helpFile.c_str();
  bool stillOpen = false;
  const INT_PTR result = Run([&](QWidget* dialog) {
    Press(dialog, Qt::Key_F1);
    Press(dialog, Qt::Key_F1, Qt::ShiftModifier);  // not the help key
    stillOpen = dialog->isVisible();
    Press(dialog, Qt::Key_Escape);
  });

  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(result, IDCANCEL);
  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  EXPECT_EQ(m_boxes.Seen()[0].text, QStringLiteral("启动帮助失败。"));
  EXPECT_EQ(m_boxes.Seen()[0].title.toStdString(), theApp.m_pszAppName);
  EXPECT_TRUE(NothingWritten());
}

// The desktop's tools, stood in for: xdg-mime names `handler` (nothing when empty) as what opens
// HTML, and xdg-open records what it was given, whole when it appears.
class DesktopTools {
 public:
  explicit DesktopTools(const std::string& handler) : m_path(std::getenv("PATH")) {
    WriteFile(m_tools / "xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$VORNEX_OPENED.tmp\" &&\n"
              "  mv \"$VORNEX_OPENED.tmp\" \"$VORNEX_OPENED\"\n");
    WriteFile(m_tools / "xdg-mime",
              "#!/bin/sh\n[ \"$*\" = 'query default text/html' ] || exit 2\n" +
                  (handler.empty() ? std::string() : "echo " + handler + "\n"));
    chmod((m_tools / "xdg-open").c_str(), 0755);
    chmod((m_tools / "xdg-mime").c_str(), 0755);
    setenv("PATH", (m_tools.Path() + ":" + m_path).c_str(), 1);
    setenv("VORNEX_OPENED", Opened().c_str(), 1);
  }
  ~DesktopTools() { setenv("PATH", m_path.c_str(), 1); }
  DesktopTools(const DesktopTools&) = delete;
  DesktopTools& operator=(const DesktopTools&) = delete;

  std::string Opened() const { return m_tools / "opened"; }
  bool HasOpened() const { return ListNames(m_tools.Path()).count("opened") != 0; }

 private:
  TempDir m_tools;
  std::string m_path;
};

TEST_F(DialogTest, F1OpensTheHelpFileWithTheDesktopsOpenerWithoutAShell) {
  DesktopTools desktop("firefox-esr.desktop");
  const std::string helpDir = m_dir / "help $(touch pwned); 'x'";
  ASSERT_EQ(mkdir(helpDir.c_str(), 0755), 0);
  const std::string helpFile = helpDir + "/vornex.html";
  WriteFile(helpFile, "<!DOCTYPE html><html><body>help</body></html>");
  theApp.m_pszHelpFilePath = helpFile.c_str();

  bool stillOpen = false;
  Run([&](QWidget* dialog) {
    Press(dialog, Qt::Key_F1);
    for (int i = 0; i < 500 && !desktop.HasOpened(); ++i) QTest::qWait(10);
    stillOpen = dialog->isVisible();
    Press(dialog, Qt::Key_Escape);
  });

  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(m_boxes.Seen().empty());
  EXPECT_EQ(ReadFile(desktop.Opened()), "1\n" + helpFile + "\n");
  EXPECT_EQ(ListNames(m_dir.Path()).count("pwned"), 0u);
}

// With nothing on the desktop to open a web page, the opener would fail where nobody sees it.
TEST_F(DialogTest, F1WithNothingToOpenTheHelpFileSaysSo) {
  DesktopTools desktop("");
  const std::string helpFile = m_dir / "vornex.html";
  WriteFile(helpFile, "<!DOCTYPE html><html><body>help</body></html>");
  theApp.m_pszHelpFilePath = helpFile.c_str();

  Run([&](QWidget* dialog) {
    Press(dialog, Qt::Key_F1);
    Press(dialog, Qt::Key_Escape);
  });

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  EXPECT_EQ(m_boxes.Seen()[0].text, QStringLiteral("启动帮助失败。"));
  EXPECT_FALSE(desktop.HasOpened());
}

// CTest runs it again under zh_CN.GBK and zh_CN.GB18030, where the C library's reason comes in
// the locale's code set and must read right in the box all the same.
std::string ExpectedReason(const std::string& english) {
  const char* expected = std::getenv("VORNEX_EXPECT_REASON");
  return expected != nullptr ? expected : english;
}

TEST_F(DialogTest, FailureIsToldAfterTheDialogClosedAndTheOldFileIsKept) {
  const char* locale = std::getenv("LC_ALL");
  VORNEX_REQUIRE(locale == nullptr || testsupport::HasLocale(locale),
                 std::string(locale != nullptr ? locale : "") +
                     " is not generated (scripts/setup generates it)");
  WriteFile(m_dir / "A1.asc", "drawing");
  WriteFile(m_dir / "vornex.prg", "old");
  chmod((m_dir / "vornex.prg").c_str(), 0444);
  // An old file the user may not replace: another place is offered, and declined here.
  m_boxes.answer = QMessageBox::No;
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const SeenBox& box = m_boxes.Seen()[0];
  EXPECT_EQ(box.title.toStdString(), theApp.m_pszAppName);
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.text.toStdString(),
            "无法生成vornex.prg：原有的文件" + m_dir.Path() + "/vornex.prg不能替换。\n原因：" +
                ExpectedReason("Permission denied") +
                "\n程序文件中的图纸都是完整路径，可以把它保存到别处，在I-Deas里从那里运行。\n"
                "要把程序文件保存到别处吗？");
  EXPECT_EQ(box.buttons.size(), 2);
  EXPECT_FALSE(box.otherWindowVisible) << "the dialog had not closed";
  EXPECT_EQ(m_boxes.fileDialogs, 0);
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg"), "old");
  EXPECT_EQ(ListNames(m_dir.Path()), (std::set<std::string>{"A1.asc", "vornex.prg"}));
}

// A file another program holds open on a network share is refused with EBUSY; renaming over a
// mount point is refused the same way, in a mount namespace of this thread's own.
TEST_F(DialogTest, FileHeldOpenIsToldWithWhatToDo) {
  VORNEX_REQUIRE_ROOT();
  WriteFile(m_dir / "A1.asc", "drawing");
  WriteFile(m_dir / "vornex.prg", "old");
  ASSERT_TRUE(testsupport::MountOver(m_dir / "vornex.prg")) << std::strerror(errno);
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  EXPECT_EQ(m_boxes.Seen()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(m_boxes.Seen()[0].text.toStdString(),
            "无法生成vornex.prg：文件" + m_dir.Path() +
                "/vornex.prg正在另一个程序中打开，无法替换。\n请先在那个程序（I-Deas、编辑器等）中"
                "关闭它，然后再试一次。\n原因：Device or resource busy\n原有的文件没有改动。");
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg"), "");  // the mount's, seen through it
  EXPECT_EQ(umount((m_dir / "vornex.prg").c_str()), 0);
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg"), "old");
  EXPECT_EQ(ListNames(m_dir.Path()), (std::set<std::string>{"A1.asc", "vornex.prg"}));
}

// Drawings where no file may be written, as on a CD: the box says so and offers another place,
// and the system's save dialog opens in the user's documents folder with vornex.prg for the
// name. The answers: No, Yes and Cancel in the dialog, Yes and a path accepted there; or first a
// place that fails too, which is told by its name before the save dialog comes back.
struct ElsewhereCase {
  const char* label;
  QMessageBox::StandardButton answer;
  bool save;            ///< in the save dialog, a path accepted; else Cancel
  const char* failing;  ///< a place chosen first that fails, below the drawings' folder; or ""
};

class DialogElsewhereTest : public DialogTest, public testing::WithParamInterface<ElsewhereCase> {
 protected:
  void SetUp() override {
    VORNEX_REQUIRE_ROOT();
    WriteFile(m_dir / "A1.asc", "drawing");
    testsupport::MakeDirectory(m_home / "Documents");
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(m_home.Path()));
    qunsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(testsupport::MountReadOnly(m_dir.Path())) << std::strerror(errno);
    m_mounted = true;
    // Into the mount: the working directory was the folder under it.
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0) << std::strerror(errno);
  }
  void TearDown() override {
    if (m_mounted) {
      EXPECT_EQ(chdir("/"), 0);  // out of the mount, for it to go
      EXPECT_EQ(umount(m_dir.Path().c_str()), 0) << std::strerror(errno);
    }
    qputenv("HOME", m_oldHome);
  }

  TempDir m_home;
  TempDir m_elsewhere;
  QByteArray m_oldHome;
  bool m_mounted = false;
};

TEST_P(DialogElsewhereTest, OffersAnotherPlaceAndWritesItThere) {
  const ElsewhereCase& c = GetParam();
  m_boxes.answer = c.answer;
  QString startedIn;
  QStringList named;
  m_boxes.onFileDialog = [&](QFileDialog* files) {
    startedIn = files->directory().absolutePath();
    named = files->selectedFiles();
    const bool first = m_boxes.fileDialogs == 1;
    if (!c.save && !(first && *c.failing != '\0')) {
      files->reject();
      return;
    }
    // Typed into its name field, as a user does: selectFile() leaves the field as it is once the
    // field has the focus.
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(first && *c.failing != '\0' ? m_dir / c.failing
                                                                     : m_elsewhere / "batch.prg"));
    static_cast<QDialog*>(files)->accept();  // as its Save button does
  };
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  ASSERT_GE(m_boxes.Seen().size(), 1u);
  const SeenBox& question = m_boxes.Seen()[0];
  EXPECT_EQ(question.icon, QMessageBox::Warning);
  EXPECT_EQ(question.text.toStdString(),
            "无法在文件夹" + m_dir.Path() + "中生成vornex.prg：这个文件夹不能写入。\n原因：" +
                ExpectedReason("Read-only file system") +
                "\n程序文件中的图纸都是完整路径，可以把它保存到别处，在I-Deas里从那里运行。\n"
                "要把程序文件保存到别处吗？");
  EXPECT_EQ(question.buttons.size(), 2);
  EXPECT_EQ(ListNames(m_dir.Path()), (std::set<std::string>{"A1.asc"}));
  const bool asked = c.answer == QMessageBox::Yes;
  const bool failing = *c.failing != '\0';
  EXPECT_EQ(m_boxes.fileDialogs, asked ? (failing ? 2 : 1) : 0);
  if (failing) {
    // The place that failed, by the name chosen, then the save dialog as it was the first time.
    ASSERT_GE(m_boxes.Seen().size(), 2u);
    EXPECT_EQ(m_boxes.Seen()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(m_boxes.Seen()[1].text.toStdString(), "无法把程序文件保存为" + (m_dir / c.failing) +
                                                        "：那个文件夹中不能新建文件。\n原因：" +
                                                        ExpectedReason("Read-only file system") +
                                                        "\n没有改动任何文件。请另选一个位置。");
    m_boxes.Erase(1);
  }
  if (asked) {
    EXPECT_EQ(startedIn.toStdString(), m_home / "Documents");
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(QFileInfo(named[0]).fileName().toStdString(), "vornex.prg");
  }
  if (!c.save) {
    EXPECT_EQ(m_boxes.Seen().size(), 1u) << "nothing more is said";
    EXPECT_TRUE(ListNames(m_elsewhere.Path()).empty()) << "nothing is written";
    return;
  }
  EXPECT_EQ(ReadFile(m_elsewhere / "batch.prg"),
            testsupport::Block(m_dir / "A1.asc") + testsupport::kTrailerText);
  ASSERT_EQ(m_boxes.Seen().size(), 2u);
  EXPECT_EQ(m_boxes.Seen()[1].icon, QMessageBox::Information);
  EXPECT_EQ(m_boxes.Seen()[1].text.toStdString(),
            "已生成" + (m_elsewhere / "batch.prg") +
                "。\n请在I-Deas里从这里运行这个文件：其中的图纸都是完整路径。");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogElsewhereTest,
    testing::Values(
        ElsewhereCase{"No", QMessageBox::No, false, ""},
        ElsewhereCase{"YesThenCancel", QMessageBox::Yes, false, ""},
        ElsewhereCase{"YesAndAPath", QMessageBox::Yes, true, ""},
        ElsewhereCase{"APlaceThatFailsThenAGoodOne", QMessageBox::Yes, true, "other.prg"},
        ElsewhereCase{"APlaceThatFailsThenCancel", QMessageBox::Yes, false, "other.prg"}),
    [](const testing::TestParamInfo<ElsewhereCase>& row) { return row.param.label; });

// A tree with a folder that the system will not open for want of descriptors, however few the
// walk holds: the box says that the program may open too few files and what to do, and nothing is
// changed. No place elsewhere does better: the save dialog does not come back for another.
constexpr const char* kTooFewOpenFiles =
    "无法生成vornex.prg：无法遍历文件夹@及其子文件夹，本程序可同时打开的文件太少。\n请提高可同时"
    "打开的文件数的上限（ulimit -n），然后再次生成。\n原因：Too many open "
    "files\n原有的文件没有改动。";

void MakeTreeWithARefusedFolder(const TempDir& dir) {
  WriteFile(dir / "A1.asc", "drawing");
  for (const char* folder : {"part1", "part2", "part2/refused", "part3"}) {
    testsupport::MakeDirectory(dir / folder);
    WriteFile(dir / (std::string(folder) + "/" + std::filesystem::path(folder).filename().string() +
                     ".asc"),
              "drawing");
  }
}

class DialogOpenFilesLimitTest : public DialogTest {
 protected:
  void SetUp() override {
    MakeTreeWithARefusedFolder(m_dir);
    m_dlg.m_options.recursive = true;
  }
  void TearDown() override { testsupport::RefuseOpeningFolder("", 0); }
};

TEST_F(DialogOpenFilesLimitTest, AFolderTheSystemWillNotOpenFailsTheTreeAndKeepsTheOldFile) {
  WriteFile(m_dir / "vornex.prg", "old");
  const std::set<std::string> before = ListNames(m_dir.Path());
  testsupport::RefuseOpeningFolder("refused", EMFILE);
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });
  testsupport::RefuseOpeningFolder("", 0);

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  EXPECT_EQ(m_boxes.Seen()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(m_boxes.Seen()[0].text.toStdString(),
            testsupport::Filled(kTooFewOpenFiles, {{"@", m_dir.Path()}}));
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg"), "old");
  EXPECT_EQ(ListNames(m_dir.Path()), before);
}

class DialogOpenFilesLimitElsewhereTest : public DialogElsewhereTest {
 protected:
  void SetUp() override {
    MakeTreeWithARefusedFolder(m_dir);
    m_dlg.m_options.recursive = true;
    DialogElsewhereTest::SetUp();
  }
  void TearDown() override {
    testsupport::RefuseOpeningFolder("", 0);
    DialogElsewhereTest::TearDown();
  }
};

TEST_F(DialogOpenFilesLimitElsewhereTest, APlaceElsewhereIsNotAskedForAgain) {
  m_boxes.answer = QMessageBox::Yes;
  // A place elsewhere, once; asked again, the user cancels.
  m_boxes.onFileDialog = [&](QFileDialog* files) {
    if (m_boxes.fileDialogs > 1) {
      files->reject();
      return;
    }
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(m_elsewhere / "batch.prg"));
    testsupport::RefuseOpeningFolder("refused", EMFILE);
    static_cast<QDialog*>(files)->accept();
  };
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });
  testsupport::RefuseOpeningFolder("", 0);

  EXPECT_EQ(m_boxes.fileDialogs, 1)
      << "the save dialog came back, as if another place could give the walk more files";
  ASSERT_EQ(m_boxes.Seen().size(), 2u) << "the question, then the failure";
  EXPECT_EQ(m_boxes.Seen()[1].icon, QMessageBox::Critical);
  EXPECT_EQ(m_boxes.Seen()[1].text.toStdString(),
            testsupport::Filled(kTooFewOpenFiles, {{"@", m_dir.Path()}}));
  EXPECT_TRUE(ListNames(m_elsewhere.Path()).empty()) << "nothing is written";
}

// Where the old file was set aside to make room (a replacement in two steps) and then could not
// be put back, or removed, the box names where its bytes are; the C library's calls are made to
// fail for it.
struct AsideBoxCase {
  const char* label;
  const char* failing;
  QMessageBox::Icon icon;
  const char* start;  ///< "@" stands for the folder, "@ASIDE@" for the file set aside
  const char* also;
  const char* end;
  bool written;
};

class DialogAsideTest : public DialogTest, public testing::WithParamInterface<AsideBoxCase> {
 protected:
  void TearDown() override { testsupport::PlanFailingCalls(""); }
};

TEST_P(DialogAsideTest, TheBoxSaysWhereTheOldBytesAre) {
  const AsideBoxCase& c = GetParam();
  WriteFile(m_dir / "A1.asc", "drawing");
  WriteFile(m_dir / "vornex.prg", "old");
  testsupport::PlanFailingCalls(c.failing);
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });
  testsupport::PlanFailingCalls("");

  std::set<std::string> names = ListNames(m_dir.Path());
  names.erase("A1.asc");
  EXPECT_EQ(names.erase("vornex.prg"), c.written ? 1u : 0u);
  ASSERT_EQ(names.size(), 1u) << "the old file, aside, and nothing else";
  const std::string aside = m_dir / *names.begin();
  EXPECT_EQ(ReadFile(aside), "old");
  const auto fill = [&](const char* text) {
    return QString::fromStdString(
        testsupport::Filled(text, {{"@ASIDE@", aside}, {"@", m_dir.Path()}}));
  };
  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const QString text = m_boxes.Seen()[0].text;
  EXPECT_EQ(m_boxes.Seen()[0].icon, c.icon);
  EXPECT_TRUE(text.startsWith(fill(c.start))) << text.toStdString();
  EXPECT_TRUE(text.contains(fill(c.also))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(fill(c.end))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TwoSteps, DialogAsideTest,
    testing::Values(
        AsideBoxCase{"OldFileCannotBePutBack", "rename#1=EEXIST rename#3=EIO rename#4=EACCES",
                     QMessageBox::Critical,
                     "无法生成vornex.prg：无法替换文件@/vornex.prg。\n原因：",
                     "\n原有的文件为此暂时改名为@ASIDE@，但无法改回原名。\n原因：",
                     "\n原有文件的内容保存在@ASIDE@中，新文件没有放到位。", false},
        AsideBoxCase{
            "OldFileCannotBeRemoved", "rename#1=EPERM unlink#1=EIO", QMessageBox::Warning,
            "已生成@/vornex.prg，但原有的文件为此暂时改名为@ASIDE@，之后无法删除。\n原因：", "",
            "\n请手动删除它。", true}),
    [](const testing::TestParamInfo<AsideBoxCase>& row) { return row.param.label; });

// What I-Deas will not run is told after writing, in one box with what to do; a file I-Deas takes
// whole is silent.
struct IdeasWarningCase {
  const char* label;
  const char* folder;  ///< a folder inside the test's, "" for the test's own
  std::vector<std::string> names;
  const char* told;  ///< the box's text, with @ for the folder's path; "" for no box
};

const char kWhatToDo[] = "\n请将它们改名，或把图纸移到路径中没有空格和中文的文件夹，然后再次生成。";

class DialogIdeasWarningTest : public DialogTest,
                               public testing::WithParamInterface<IdeasWarningCase> {};

TEST_P(DialogIdeasWarningTest, PathsIDeasDoesNotTakeAreToldWithWhatToDo) {
  const IdeasWarningCase& c = GetParam();
  std::string folder = m_dir.Path();
  if (*c.folder != '\0') {
    folder = m_dir / c.folder;
    testsupport::MakeDirectory(folder);
  }
  const std::string inFolder = folder + "/";
  for (const std::string& name : c.names) WriteFile(inFolder + name, "drawing");
  {
    testsupport::ScopedWorkingDirectory inside(folder);
    Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });
  }

  std::string told = c.told;
  for (std::size_t at; (at = told.find('@')) != std::string::npos;) told.replace(at, 1, folder);
  if (!told.empty()) told += kWhatToDo;
  if (told.empty()) {
    EXPECT_TRUE(m_boxes.Seen().empty()) << m_boxes.Seen()[0].text.toStdString();
  } else {
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_boxes.Seen()[0].text.toStdString(), told);
  }
  EXPECT_NE(ReadFile(folder + "/vornex.prg").find("K: N \"" + folder + "/"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DialogIdeasWarningTest,
    testing::Values(
        IdeasWarningCase{"PlainFolderAndNames", "", {"A1.asc", "B2.asc"}, ""},
        IdeasWarningCase{
            "ANameWithASpace",
            "",
            {"A1.asc", "B 2.asc"},
            "已生成@/vornex.prg，但I-Deas不支持含有空格或中文等ASCII以外字符的路径，下列路"
            "径I-Deas无法运行：\nB 2.asc"},
        IdeasWarningCase{
            "AFolderWithASpace",
            "My Drawings",
            {"A1.asc", "B2.asc"},
            "已生成@/vornex.prg，但I-Deas不支持含有空格或中文等ASCII以外字符的路径，下列路"
            "径I-Deas无法运行：\n文件夹@"},
        IdeasWarningCase{
            "ANameInChinese",
            "",
            {"\xE5\x9B\xBE\xE7\xBA\xB8.asc"},  // 图纸.asc
            "已生成@/vornex.prg，但I-Deas不支持含有空格或中文等ASCII以外字符的路径，下列路"
            "径I-Deas无法运行：\n图纸.asc"},
        IdeasWarningCase{
            "NamesLeftOutAndNamesIDeasDoesNotTake",
            "",
            {"A1.asc", "say \"hi\".asc", "B 2.asc"},
            "已生成@/vornex.prg，但下列文件的名称中含有程序文件无法写入的字符，没有列入文件："
            "\nsay \"hi\".asc（含有双引号）\n请改名后再次生成。\n\n另外，I-Deas不支持含有空"
            "格或中文等ASCII以外字符的路径，下列路径I-Deas无法运行：\nB 2.asc"}),
    [](const testing::TestParamInfo<IdeasWarningCase>& row) { return row.param.label; });

// CTest runs this once more under zh_CN.UTF-8, where Qt's own texts must be Chinese too.
TEST_F(DialogTest, MessageBoxButtonSpeaksTheDesktopsLanguage) {
  testsupport::MakeDirectory(m_dir / "vornex.prg");  // not replaced: a box with OK alone
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const bool chinese = QLocale::system().language() == QLocale::Chinese;
  if (qEnvironmentVariableIsSet("VORNEX_EXPECT_CHINESE")) {
    ASSERT_TRUE(chinese);
  }
  EXPECT_EQ(m_boxes.Seen()[0].buttons,
            QStringList{chinese ? QStringLiteral("确定") : QStringLiteral("OK")})
      << QLocale::system().name().toStdString();
}

TEST_F(DialogTest, LeftOutNamesAreListedWithWhy) {
  WriteFile(m_dir / "ok.asc", "drawing");
  WriteFile(m_dir / "two\nlines.asc", "drawing");
  WriteFile(m_dir / "say \"hi\".asc", "drawing");

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const QString text = m_boxes.Seen()[0].text;
  EXPECT_EQ(m_boxes.Seen()[0].icon, QMessageBox::Warning);
  EXPECT_TRUE(text.startsWith(QString::fromStdString("已生成" + m_dir.Path() + "/vornex.prg，")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("two\\x0Alines.asc（含有控制字符0x0A）")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("say \"hi\".asc（含有双引号）"))) << text.toStdString();
  EXPECT_NE(ReadFile(m_dir / "vornex.prg").find("/ok.asc\""), std::string::npos);
}

TEST_F(DialogTest, ManyLeftOutNamesAreListedUpToWhatFitsAndCounted) {
  constexpr std::size_t kMore = 85;  // beyond what the report keeps, too
  const std::size_t many = programfile::Report::kMaxNamesListed + kMore;
  for (std::size_t i = 0; i < many; ++i)
    WriteFile(m_dir / ("q\"" + std::to_string(i) + ".asc"), "");
  WriteFile(m_dir / "ok.asc", "drawing");

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  const QString text = m_boxes.Seen()[0].text;
  EXPECT_EQ(text.count(QStringLiteral("（含有双引号）")),
            static_cast<qsizetype>(programfile::Report::kMaxNamesListed))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\n……另有85个\n"))) << text.toStdString();
  EXPECT_TRUE(m_boxes.Seen()[0].withDetails);
}

// Drawings found and none of them written: nothing is, the old file keeps its bytes, and the box
// says how many names and folders, and to rename them, above their list. A folder or a tree
// without drawings still gets the notice.
struct FoundBoxCase {
  const char* label;
  bool tree;
  std::vector<std::string> entries;  ///< made below the folder; a name ending in '/' is a folder
  const char* text;                  ///< the box's, "@" for the folder; "" for none
  QMessageBox::Icon icon;
  bool kept;  ///< the old file keeps its bytes; else it is the notice
};

class DialogFoundTest : public DialogTest, public testing::WithParamInterface<FoundBoxCase> {};

TEST_P(DialogFoundTest, WritesNothingWhereNoDrawingFoundCanBeWritten) {
  const FoundBoxCase& c = GetParam();
  for (const std::string& entry : c.entries) {
    std::filesystem::create_directories(std::filesystem::path(m_dir / entry).parent_path());
    if (entry.back() != '/') WriteFile(m_dir / entry, "drawing");
  }
  WriteFile(m_dir / "vornex.prg", "old");
  const std::set<std::string> before = ListNames(m_dir.Path());
  m_dlg.m_options.recursive = c.tree;

  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });

  if (*c.text == '\0') {
    EXPECT_TRUE(m_boxes.Seen().empty());
  } else {
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].icon, c.icon);
    EXPECT_EQ(m_boxes.Seen()[0].text.toStdString(),
              testsupport::Filled(c.text, {{"@", m_dir.Path()}}));
  }
  EXPECT_EQ(ReadFile(m_dir / "vornex.prg"),
            c.kept ? "old" : testsupport::kNoticeText + testsupport::kTrailerText);
  EXPECT_EQ(ListNames(m_dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Found, DialogFoundTest,
    testing::Values(
        FoundBoxCase{"OnlyUnwritableNames",
                     false,
                     {"q\"1.asc", "notes.txt"},
                     "无法生成vornex.prg：找到的图纸都没有列入文件，1个文件的名称中含有程序文件无法"
                     "写入的字符。\n原有的文件没有改动。请把下列文件或文件夹改名，然后再次生成：\n"
                     "q\"1.asc（含有双引号）",
                     QMessageBox::Critical,
                     true},
        FoundBoxCase{"ATreeWhoseDrawingsAreAllInFoldersLeftOut",
                     true,
                     {"notes.txt", "a\"b/A1.asc", "a\"b/deeper/A2.asc"},
                     "无法生成vornex.prg：找到的图纸都没有列入文件，1个文件夹的名称中含有程序文件无"
                     "法写入的字符。\n原有的文件没有改动。请把下列文件或文件夹改名，然后再次生成："
                     "\n文件夹a\"b及其中的一切（含有双引号）",
                     QMessageBox::Critical,
                     true},
        // The top folder's listing tells of the folder before the walk reaches the name below.
        FoundBoxCase{"ATreeOfANameAndAFolderLeftOut",
                     true,
                     {"z\"/A1.asc", "sub/x\ty.asc"},
                     "无法生成vornex.prg：找到的图纸都没有列入文件，1个文件和1个文件夹的名称中含有"
                     "程序文件无法写入的字符。\n原有的文件没有改动。请把下列文件或文件夹改名，然后"
                     "再次生成：\n文件夹z\"及其中的一切（含有双引号）\nsub/x\\x09y.asc（含有控制"
                     "字符0x09）",
                     QMessageBox::Critical,
                     true},
        FoundBoxCase{"AnEmptyFolder", false, {}, "", QMessageBox::NoIcon, false},
        FoundBoxCase{"ATreeWithoutDrawings",
                     true,
                     {"a/notes.txt", "b/"},
                     "已生成@/vornex.prg：这个文件夹及其子文件夹中都没有找到asc文件。",
                     QMessageBox::Information,
                     false}),
    [](const testing::TestParamInfo<FoundBoxCase>& row) { return row.param.label; });

// Folders left out, unread or for their names, are counted in the box's first line, before any
// list.
TEST_F(DialogTest, ForATreeTheFirstLineSaysHowManyFoldersWereLeftOut) {
  WriteFile(m_dir / "A1.asc", "drawing");
  for (const char* folder : {"sub", "q\"x", "closed"}) {
    testsupport::MakeDirectory(m_dir / folder);
    WriteFile(m_dir / (std::string(folder) + "/" + folder + ".asc"), "drawing");
  }
  m_dlg.m_options.recursive = true;
  testsupport::RefuseOpeningFolder("closed", EACCES);
  Run([&](QWidget* dialog) { Press(dialog, Qt::Key_Return); });
  testsupport::RefuseOpeningFolder("", 0);

  EXPECT_EQ(testsupport::ParseDrawingPaths(ReadFile(m_dir / "vornex.prg")),
            (std::vector<std::string>{m_dir / "A1.asc", m_dir / "sub/sub.asc"}));
  ASSERT_EQ(m_boxes.Seen().size(), 1u);
  EXPECT_EQ(m_boxes.Seen()[0].icon, QMessageBox::Warning);
  EXPECT_EQ(m_boxes.Seen()[0].text.toStdString(),
            "已生成" + m_dir.Path() +
                "/vornex.prg：共2个图纸，来自2个文件夹；1个文件夹无法读取；1个文件夹因名称无法写"
                "入而没有列入。\n\n"
                "下列文件或文件夹的名称中含有程序文件无法写入的字符，没有列入文件：\n"
                "文件夹q\"x及其中的一切（含有双引号）\n请改名后再次生成。\n\n"
                "下列文件夹无法读取，没有列入文件：\nclosed（" +
                ExpectedReason("Permission denied") + "）");
}

// Started on a folder it cannot enter, or with arguments it does not take: a message box says
// why, in the system's words where it has them, no dialog opens, nothing is written, and the
// exit status says it failed.
TEST(StartUpTest, AFolderThatCannotBeEnteredIsToldAndNothingWritten) {
  TempDir dir;
  WriteFile(dir / "a file", "not a folder");
  const struct {
    std::vector<std::string> arguments;
    std::string text;
    int status;
  } rows[] = {
      {{dir / "missing"},
       "无法打开文件夹" + (dir / "missing") +
           "。\n原因：No such file or directory\n没有生成vornex.prg。",
       1},
      {{dir / "a file"},
       "无法打开文件夹" + (dir / "a file") + "。\n原因：Not a directory\n没有生成vornex.prg。",
       1},
      {{"file://server/share"},
       "无法打开文件夹file://server/"
       "share。\n原因：这个地址不是本机上的文件夹\n没有生成vornex.prg。",
       1},
      {{"--bogus"}, "", 2},
      {{"one", "two"}, "", 2},
  };
  testsupport::ScopedWorkingDirectory inside(dir.Path());
  for (const auto& row : rows) {
    std::vector<std::string> words = {"vornex"};
    words.insert(words.end(), row.arguments.begin(), row.arguments.end());
    std::vector<char*> argv(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) argv[i] = words[i].data();
    int argc = static_cast<int>(argv.size());
    ASSERT_TRUE(AfxWinInit(argc, argv.data()));
    MessageBoxWatcher boxes;

    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(theApp.ExitInstance(), row.status) << words[1];

    ASSERT_EQ(boxes.Seen().size(), 1u) << words[1];
    EXPECT_EQ(boxes.Seen()[0].icon, QMessageBox::Critical);
    if (row.status == 2) {
      EXPECT_TRUE(boxes.Seen()[0].text.startsWith(
          QStringLiteral("用法：vornex [--choose-folder] [--recursive] [文件夹]")))
          << boxes.Seen()[0].text.toStdString();
    } else {
      EXPECT_EQ(boxes.Seen()[0].text.toStdString(), row.text);
    }
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(ListNames(dir.Path()), (std::set<std::string>{"a file"})) << words[1];
  }
  char name[] = "DialogTest";
  char* plain[] = {name};
  int one = 1;
  ASSERT_TRUE(AfxWinInit(one, plain));
}

TEST(StartUpTest, InitInstanceRunsTheDialogAndEndsTheProcess) {
  TempDir dir;
  testsupport::ScopedWorkingDirectory inside(dir.Path());
  CWnd* mainDuringDialog = nullptr;
  QTimer::singleShot(0, [&] {
    mainDuringDialog = theApp.m_pMainWnd;
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });

  EXPECT_FALSE(theApp.InitInstance());

  EXPECT_NE(mainDuringDialog, nullptr);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(ReadFile(dir / "vornex.prg").size(), 56u);
}

}  // namespace
