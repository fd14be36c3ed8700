// The dialog with a single Chinese font on the system, as desktops have it: the test runs once per
// font, the others hidden from fontconfig (tests/fonts). Whatever the font, each of the four
// controls shows its text inside its own rectangle, and the dialog is measured in that font's
// dialog base units.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <iostream>
#include <string>

#include "framework/qt/QtWindows.h"
#include "support/TestSupport.h"
#include "vornex.h"
#include "vornexDlg.h"

namespace {

struct FontCase {
  const char* family;
  QSize baseUnits;   ///< the Windows dialog manager's figures for it at 12 pixels
  QSize dialogSize;  ///< 320 x 113 dialog units in those: 320 * x / 4, 113 * y / 8, rounded
};

const FontCase kFonts[] = {
    {"AR PL UMing CN", {6, 12}, {480, 170}},
    {"Noto Sans CJK SC", {7, 17}, {560, 240}},
    {"Noto Serif CJK SC", {8, 17}, {640, 240}},
    {"WenQuanYi Zen Hei", {6, 16}, {480, 226}},
};

// Pixels of the text colour's kind inside `rect`: darker than the dialog's background by far.
int InkIn(const QImage& image, const QRect& rect) {
  int ink = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) ++ink;
    }
  }
  return ink;
}

TEST(DialogFontTest, EveryControlShowsItsTextInsideItsRectangle) {
  const QString family = qEnvironmentVariable("VORNEX_TEST_FONT");
  if (family.isEmpty()) GTEST_SKIP() << "run by CTest, once for each font, with VORNEX_TEST_FONT";
  const FontCase* font = nullptr;
  for (const FontCase& row : kFonts) {
    if (family == QString::fromUtf8(row.family)) font = &row;
  }
  ASSERT_NE(font, nullptr) << "no figures for " << family.toStdString();
  VORNEX_REQUIRE(QFontDatabase::hasFamily(family),
                 family.toStdString() + " is not installed (scripts/setup installs it)");

  testsupport::TempDir dir;
  testsupport::ScopedWorkingDirectory inside(dir.Path());
  CVornexDlg dlg;
  theApp.m_pMainWnd = &dlg;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = afxqt::Widget(dlg.GetSafeHwnd());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afxqt::FontSettled(dlg.GetSafeHwnd()); }));
    EXPECT_EQ(QFontInfo(dialog->font()).family(), family) << "the others were to be hidden";
    EXPECT_EQ(afxqt::BaseUnits(dlg.GetSafeHwnd()), font->baseUnits);
    EXPECT_EQ(dialog->size(), font->dialogSize);
    // Laid out again at the font's size where it differs from the template font's, and centred
    // again at that size.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    EXPECT_EQ(frame.left(), work.left() + (work.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), work.top() + (work.height() - frame.height()) / 2);
    EXPECT_TRUE(dialog->updatesEnabled()) << "painting was held and never resumed";

    const QImage image = dialog->grab().toImage();
    const QString shots = qEnvironmentVariable("VORNEX_FONT_SHOTS");
    if (!shots.isEmpty()) image.save(QDir(shots).filePath(family + QStringLiteral(".png")));
    std::cout << family.toStdString() << ": " << dialog->width() << " x " << dialog->height()
              << "\n";
    int controls = 0;
    for (QObject* child : dialog->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (control == nullptr || control->objectName().isEmpty()) continue;
      ++controls;
      // The button's frame is drawn dark too: only its inside counts.
      const bool isButton = qobject_cast<QPushButton*>(control) != nullptr;
      const QRect area =
          isButton ? control->geometry().adjusted(4, 4, -4, -4) : control->geometry();
      const QString shown = isButton ? qobject_cast<QPushButton*>(control)->text()
                                     : afxqt::StaticControlLines(control).join(u'|');
      std::cout << "  control at " << control->x() << "," << control->y() << " shows \""
                << shown.toStdString() << "\"\n";
      EXPECT_FALSE(shown.isEmpty()) << "the control at " << control->x() << "," << control->y();
      EXPECT_GE(InkIn(image, area), 10)
          << "no text drawn in the control at " << control->x() << "," << control->y()
          << ", which shows \"" << shown.toStdString() << "\"";
    }
    EXPECT_EQ(controls, 4);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  dlg.DoModal();
  theApp.m_pMainWnd = nullptr;
}

}  // namespace
