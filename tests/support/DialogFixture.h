#pragma once

// The main dialog's fixture for the tests on Qt's offscreen platform: the dialog run modally in a
// folder of its own, its controls, and every box that opens answered and remembered.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <vector>

#include "framework/qt/QtWindows.h"
#include "support/TestSupport.h"
#include "vornex.h"
#include "vornexDlg.h"

namespace testsupport {

// Lets the test reach what the dialog keeps to itself, and what it was like when it was built.
class TestDlg : public CVornexDlg {
 public:
  using CVornexDlg::m_hIcon;

  QSize baseUnitsBuilt;
  QSize sizeBuilt;

 protected:
  BOOL OnInitDialog() override {
    baseUnitsBuilt = afxqt::BaseUnits(GetSafeHwnd());
    sizeBuilt = afxqt::Widget(GetSafeHwnd())->size();
    return CVornexDlg::OnInitDialog();
  }
};

struct SeenBox {
  QString title;
  QString text;  // a box with details: its summary, a line break, and the details
  QMessageBox::Icon icon;
  bool otherWindowVisible;  // whether any other window was on the screen with it
  QStringList buttons;
  bool withDetails = false;
  QString summary;
  QString details;
};

// The box of a summary and its details, while it is up: what the user sees of it.
struct DetailsBoxParts {
  QLabel* icon;
  QLabel* summary;
  QPlainTextEdit* details;
  QPushButton* ok;
};

inline DetailsBoxParts PartsOf(QWidget* box) {
  auto* buttons = box->findChild<QDialogButtonBox*>();
  return {box->findChild<QLabel*>(QStringLiteral("icon")),
          box->findChild<QLabel*>(QStringLiteral("summary")),
          box->findChild<QPlainTextEdit*>(QStringLiteral("details")),
          buttons != nullptr ? buttons->button(QDialogButtonBox::Ok) : nullptr};
}

inline QMessageBox::Icon IconOf(const QLabel* icon) {
  switch (icon != nullptr ? icon->property("standardPixmap").toInt() : -1) {
    case QStyle::SP_MessageBoxCritical:
      return QMessageBox::Critical;
    case QStyle::SP_MessageBoxWarning:
      return QMessageBox::Warning;
    case QStyle::SP_MessageBoxInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Answers every message box that opens, and remembers it: a question with `answer`. A file
// dialog goes to `onFileDialog`, or is cancelled where there is none.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        bool others = false;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
          others = others || (window != box && window->isVisible());
        }
        QStringList buttons;
        for (const QAbstractButton* button : box->buttons()) buttons << button->text();
        m_seen.push_back(
            {box->windowTitle(), box->text(), box->icon(), others, buttons, false, {}, {}});
        if (QAbstractButton* button = box->button(answer)) {
          button->click();
        } else {
          box->accept();
        }
      } else if (modal != nullptr && modal->objectName() == QStringLiteral("detailsBox") &&
                 modal->isVisible()) {
        const DetailsBoxParts parts = PartsOf(modal);
        SeenBox seen{modal->windowTitle(), {}, IconOf(parts.icon), false, {}, true, {}, {}};
        if (parts.summary != nullptr) seen.summary = parts.summary->text();
        if (parts.details != nullptr) seen.details = parts.details->toPlainText();
        seen.text = seen.summary + QLatin1Char('\n') + seen.details;
        for (const QWidget* window : QApplication::topLevelWidgets()) {
          seen.otherWindowVisible =
              seen.otherWindowVisible || (window != modal && window->isVisible());
        }
        if (parts.ok != nullptr) seen.buttons << parts.ok->text();
        if (onDetailsBox) onDetailsBox(modal);
        m_seen.push_back(seen);
        if (parts.ok != nullptr) {
          parts.ok->click();
        } else {
          qobject_cast<QDialog*>(modal)->accept();
        }
      } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && files->isVisible()) {
        ++fileDialogs;
        if (onFileDialog) {
          onFileDialog(files);
        } else {
          files->reject();
        }
      }
    });
    m_timer.start(10);
  }
  const std::vector<SeenBox>& Seen() const { return m_seen; }
  void Erase(std::size_t at) { m_seen.erase(m_seen.begin() + static_cast<std::ptrdiff_t>(at)); }

  QMessageBox::StandardButton answer = QMessageBox::Yes;
  std::function<void(QFileDialog*)> onFileDialog;
  /// Looks at a box with details before its OK is clicked.
  std::function<void(QWidget*)> onDetailsBox;
  int fileDialogs = 0;

 private:
  QTimer m_timer;
  std::vector<SeenBox> m_seen;
};

class DialogTest : public testing::Test {
 protected:
  // As InitInstance has it: the dialog is the application's main window.
  DialogTest() : m_inside(m_dir.Path()) { theApp.m_pMainWnd = &m_dlg; }
  ~DialogTest() override { theApp.m_pMainWnd = nullptr; }

  // Runs the dialog modally; `whileOpen` runs inside its modal loop once it is shown.
  INT_PTR Run(const std::function<void(QWidget* dialog)>& whileOpen) {
    QTimer::singleShot(0, [&] {
      QWidget* dialog = afxqt::Widget(m_dlg.GetSafeHwnd());
      EXPECT_NE(dialog, nullptr);
      if (dialog == nullptr) return;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
      EXPECT_TRUE(QTest::qWaitFor([&] { return afxqt::FontSettled(m_dlg.GetSafeHwnd()); }));
      whileOpen(dialog);
    });
    return m_dlg.DoModal();
  }

  static void Press(QWidget* dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : dialog, key, modifiers);
  }

  static std::vector<QWidget*> Controls(QWidget* dialog) {
    std::vector<QWidget*> controls;
    for (QObject* child : dialog->children()) {
      if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->objectName().isEmpty()) {
        controls.push_back(widget);
      }
    }
    return controls;
  }

  // In AR PL UMing CN at 9 points, the font whose metrics are SimSun's: base units of 6 x 12
  // pixels, so x and width * 6 / 4, y and height * 12 / 8, rounded as MulDiv rounds; by hand.
  void ExpectLaidOutInUMing(QWidget* dialog) {
    EXPECT_EQ(afxqt::BaseUnits(m_dlg.GetSafeHwnd()), QSize(6, 12));
    EXPECT_EQ(dialog->size(), QSize(480, 170));  // 320 x 113 units
    const auto controls = Controls(dialog);
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0]->geometry(), QRect(366, 102, 74, 21));   // 244, 68, 49, 14
    EXPECT_EQ(controls[1]->geometry(), QRect(186, 23, 104, 12));   // 124, 15, 69, 8
    EXPECT_EQ(controls[2]->geometry(), QRect(366, 147, 104, 12));  // 244, 98, 69, 8
    EXPECT_EQ(controls[3]->geometry(), QRect(45, 62, 239, 65));    // 30, 41, 159, 43
  }

  static void ExpectCentred(QWidget* dialog) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    EXPECT_EQ(frame.left(), area.left() + (area.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), area.top() + (area.height() - frame.height()) / 2);
  }

  bool NothingWritten() const {
    for (const auto& name : ListNames(m_dir.Path())) {
      if (name.rfind("vornex.prg", 0) == 0) return false;
    }
    return true;
  }

  TempDir m_dir;
  testsupport::ScopedWorkingDirectory m_inside;
  MessageBoxWatcher m_boxes;
  TestDlg m_dlg;
};

}  // namespace testsupport
