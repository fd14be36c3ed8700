// The main dialog as its backend builds it, on Qt's offscreen platform: dialog 102 laid out in
// the dialog units of its font, that font, the window's kind, focus, icon and centring, and what a
// screen reader reads.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <cstddef>
#include <iterator>

#include "framework/qt/DialogFont.h"
#include "framework/qt/QtWindows.h"
#include "support/DialogFixture.h"
#include "support/TestSupport.h"
#include "vornexDlg.h"

namespace {

using testsupport::DialogTest;

// Multiplies in 64 bits, so a large product cannot overflow, and adds half the denominator before
// dividing, which rounds to the nearest whole number instead of down. That holds for a positive
// denominator and a product that is not negative. 9 points at 96 dpi: 9 * 96 = 864, plus 36 is
// 900, over 72 gives 12 pixels.
int MulDiv(int number, int numerator, int denominator) {
  const long long product = static_cast<long long>(number) * numerator;
  return static_cast<int>((product + denominator / 2) / denominator);
}

// The expected layout holds for one font only, so that font is required before the dialog runs.
// The checks happen while the dialog is open, and Escape at the end of the callback is what closes
// it and lets Run() return.
TEST_F(DialogTest, IsBuiltFromTemplate102InDialogUnits) {
  VORNEX_REQUIRE(QFontDatabase::hasFamily(QStringLiteral("AR PL UMing CN")),
                 "AR PL UMing CN is missing (scripts/setup installs it)");
  Run([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("CGM转换文件生成程序"));
    ExpectLaidOutInUMing(dialog);
    const auto controls = Controls(dialog);
    // Checked before any indexing. The tests here rely on the order too: 0 is the button, 1 the
    // title, 2 the version, 3 the instructions.
    ASSERT_EQ(controls.size(), 4u);
    auto* button = qobject_cast<QPushButton*>(controls[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->objectName(), "1");
    EXPECT_EQ(button->text(), QStringLiteral("生成prg文件"));
    EXPECT_EQ(afxqt::StaticControlText(controls[1]), QStringLiteral("I-Deas转换CGM程序"));
    // The alignment can carry vertical flags as well, so the mask leaves just the horizontal part
    // to compare.
    EXPECT_EQ(afxqt::StaticControlAlignment(controls[1]) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(afxqt::StaticControlText(controls[2]), QStringLiteral("Tavik v1.0 20130509"));
    EXPECT_EQ(afxqt::StaticControlAlignment(controls[2]) & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    Press(dialog, Qt::Key_Escape);
  });
}

// Until it is shown, the dialog is sized from its template font's metrics, which the Song face
// here shares: nothing moves once the real font is measured.
TEST_F(DialogTest, IsSizedFromItsTemplateFontUntilShownAndKeepsThatSizeInUMing) {
  VORNEX_REQUIRE(QFontDatabase::hasFamily(QStringLiteral("AR PL UMing CN")),
                 "AR PL UMing CN is missing (scripts/setup installs it)");
  Run([&](QWidget* dialog) {
    ExpectLaidOutInUMing(dialog);
    ExpectCentred(dialog);
    Press(dialog, Qt::Key_Escape);
  });
  // Read once the dialog has closed, from what the dialog object recorded when it was built. With
  // base units of 6 x 12, 320 x 113 dialog units make 320 * 6 / 4 = 480 by 113 * 12 / 8 = 169.5,
  // rounded to 170.
  EXPECT_EQ(m_dlg.baseUnitsBuilt, QSize(6, 12));
  EXPECT_EQ(m_dlg.sizeBuilt, QSize(480, 170));
}

// Needs no window. Both sides of a measure must be above zero and no larger than the screen; the
// rows sit on each edge, so 1280 is accepted and 1281 refused. A default QSize() is -1 x -1 and is
// refused like other negative sizes.
TEST(DialogFontMeasureTest, OnlyAMeasureARealFontCanGiveSizesTheDialog) {
  const QSize screen(1280, 800);
  const struct {
    const char* name;
    QSize measured;
    bool usable;
  } rows[] = {
      {"SimSun at 9 points", {6, 12}, true},
      {"a large font", {40, 80}, true},
      {"as wide as the screen", {1280, 12}, true},
      {"as high as the screen", {6, 800}, true},
      {"no width", {0, 12}, false},
      {"no height", {6, 0}, false},
      {"negative", {-6, 12}, false},
      {"wider than the screen", {1281, 12}, false},
      {"higher than the screen", {6, 801}, false},
      {"as an invalid size", QSize(), false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(afxqt::UsableBaseUnits(row.measured, screen), row.usable) << row.name;
  }
}

TEST_F(DialogTest, UsesASongStyleChineseFontOfNinePoints) {
  Run([&](QWidget* dialog) {
    // QFontInfo describes the font the system really matched, while dialog->font() only holds what
    // was asked for.
    const QFontInfo font(dialog->font());
    EXPECT_TRUE(
        QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::SimplifiedChinese))
        << font.family().toStdString();
    // Where this face is not installed, another font passes as long as it covers simplified
    // Chinese.
    if (QFontDatabase::hasFamily(QStringLiteral("AR PL UMing CN"))) {
      EXPECT_EQ(font.family(), QStringLiteral("AR PL UMing CN"));
    }
    // A point is 1/72 inch, so the expected pixels follow the screen's dpi. pixelSize() is -1 for
    // a font set in points, so this also shows that the size was set in pixels.
    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    EXPECT_EQ(dialog->font().pixelSize(), MulDiv(9, dpi, 72));
    Press(dialog, Qt::Key_Escape);
  });
}

TEST_F(DialogTest, StaticTextsWrapInsideTheirRectanglesAndShowTheLinesThatStartInside) {
  Run([&](QWidget* dialog) {
    const auto controls = Controls(dialog);
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(afxqt::StaticControlLines(controls[1]),
              QStringList{QStringLiteral("I-Deas转换CGM程序")});
    EXPECT_EQ(afxqt::StaticControlLines(controls[3]),
              (QStringList{QStringLiteral("使用说明："),
                           QStringLiteral("1.将本文件拷入要转换的图纸目录；"),
                           QStringLiteral("2.目录中不要有中文或空格,I-Deas不支持；"),
                           QStringLiteral("3.运行本软件，单击生成prg文件；"),
                           QStringLiteral("4.将生成的prg文件在I-Deas里运行。")}));
    // Too long for one line of its 8 units: what wraps to below the rectangle is not shown.
    const QStringList version = afxqt::StaticControlLines(controls[2]);
    ASSERT_EQ(version.size(), 1);
    // Where the line breaks depends on the font, so only the beginning of the text is certain.
    EXPECT_TRUE(QStringLiteral("Tavik v1.0 20130509").startsWith(version[0]));
    // One control's metrics serve for all three, which is right only while they share a font.
    const QFontMetrics metrics(controls[2]->font());
    for (QWidget* control : {controls[1], controls[2], controls[3]}) {
      const QStringList lines = afxqt::StaticControlLines(control);
      // Only the top of the last line has to lie inside; its bottom may be cut off. Five lines of
      // 12 pixels start at 0 to 48, so the control must be higher than 48.
      EXPECT_LT((lines.size() - 1) * metrics.height(), control->height());
      for (const QString& line : lines) {
        // Trimmed, since a space left where the line was broken takes width but shows nothing.
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), control->width())
            << line.toStdString();
      }
    }
    Press(dialog, Qt::Key_Escape);
  });
}

TEST_F(DialogTest, ButtonIsTheDefaultAndHasTheFocus) {
  Run([&](QWidget* dialog) {
    auto* button = qobject_cast<QPushButton*>(Controls(dialog)[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), button);
    // With no other control taking the focus, it cannot move off the button.
    for (QWidget* control : Controls(dialog)) {
      if (control != button) {
        EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
      }
    }
    Press(dialog, Qt::Key_Escape);
  });
}

TEST_F(DialogTest, CannotBeResizedMinimisedOrMaximisedAndHasItsOwnTaskBarEntry) {
  Run([&](QWidget* dialog) {
    const Qt::WindowFlags flags = dialog->windowFlags();
    // Compared as a whole: Qt::Dialog contains the Qt::Window bit, so testing that bit alone would
    // accept a dialog-type window too.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal limits fix the size, and the next check ties them to the size the window has now.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->minimumSize(), dialog->size());
    Press(dialog, Qt::Key_Escape);
  });
}

// What a screen reader gets: each control with its role and its whole text as its name, the
// version label's too, though the control shows only its first line.
TEST_F(DialogTest, ScreenReadersReadEachControlByItsRoleAndWholeText) {
  // Rows stand in the order Controls() returns, since the loop below pairs them by index.
  const struct {
    QAccessible::Role role;
    QString name;
  } expected[] = {
      {QAccessible::Button, QStringLiteral("生成prg文件")},
      {QAccessible::StaticText, QStringLiteral("I-Deas转换CGM程序")},
      {QAccessible::StaticText, QStringLiteral("Tavik v1.0 20130509")},
      {QAccessible::StaticText,
       QStringLiteral("使用说明：\n1.将本文件拷入要转换的图纸目录；\n2.目录中不要有中文或空格,"
                      "I-Deas不支持；\n3.运行本软件，单击生成prg文件；\n4.将生成的prg文件在I-"
                      "Deas里运行。")},
  };
  Run([&](QWidget* dialog) {
    const auto controls = Controls(dialog);
    ASSERT_EQ(controls.size(), std::size(expected));
    for (std::size_t i = 0; i < controls.size(); ++i) {
      QAccessibleInterface* control = QAccessible::queryAccessibleInterface(controls[i]);
      ASSERT_NE(control, nullptr) << i;
      EXPECT_EQ(control->role(), expected[i].role) << i;
      EXPECT_EQ(control->text(QAccessible::Name), expected[i].name) << i;
      // Qt keeps one interface per object, so comparing the pointers is enough to show the parent
      // is the dialog.
      EXPECT_EQ(control->parent(), QAccessible::queryAccessibleInterface(dialog)) << i;
    }
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(controls[0]);
    // Null for an element that offers no actions, so it is checked before use.
    ASSERT_NE(button->actionInterface(), nullptr);
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name),
              QStringLiteral("CGM转换文件生成程序"));
    Press(dialog, Qt::Key_Escape);
  });
}

// Requires no particular font, so centring has to hold at whatever size the dialog gets.
TEST_F(DialogTest, OpensCentredInTheAvailableArea) {
  Run([&](QWidget* dialog) {
    ExpectCentred(dialog);
    Press(dialog, Qt::Key_Escape);
  });
}

TEST_F(DialogTest, WindowIconIsThe32PixelImageOfIcon128) {
  Run([&](QWidget* dialog) {
    ASSERT_NE(m_dlg.m_hIcon, nullptr);
    // TRUE asks for the big icon and FALSE for the small one; both are the same handle.
    EXPECT_EQ(m_dlg.GetIcon(TRUE), m_dlg.m_hIcon);
    EXPECT_EQ(m_dlg.GetIcon(FALSE), m_dlg.m_hIcon);
    EXPECT_EQ(afxqt::Pixmap(m_dlg.m_hIcon).size(), QSize(32, 32));
    EXPECT_EQ(dialog->windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32)}));
    EXPECT_EQ(m_dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(m_dlg.m_hIcon));
    Press(dialog, Qt::Key_Escape);
  });
}

TEST_F(DialogTest, MinimisedItPaintsItsIconInTheMiddle) {
  Run([&](QWidget* dialog) {
    dialog->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(m_dlg.IsIconic());
    QImage painted(dialog->size(), QImage::Format_ARGB32);
    // A colour to stand out wherever nothing gets painted.
    painted.fill(Qt::magenta);
    // Without the DrawChildren flag the controls are left out and cannot cover the icon.
    dialog->render(&painted, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage icon =
        afxqt::Pixmap(m_dlg.m_hIcon).toImage().convertToFormat(QImage::Format_ARGB32);
    // The added 1 rounds an odd remainder up. For 480 x 170 the icon starts at 449 / 2 = 224 and
    // 139 / 2 = 69.
    const int x = (dialog->width() - 32 + 1) / 2;
    const int y = (dialog->height() - 32 + 1) / 2;
    int compared = 0;
    for (int iy = 0; iy < 32; ++iy) {
      for (int ix = 0; ix < 32; ++ix) {
        // Pixels that are not fully opaque blend with the background, so they cannot be compared
        // exactly.
        if (qAlpha(icon.pixel(ix, iy)) != 255) continue;
        ASSERT_EQ(painted.pixel(x + ix, y + iy), icon.pixel(ix, iy)) << ix << "," << iy;
        ++compared;
      }
    }
    // Keeps the loop from passing on an icon with hardly an opaque pixel: of 1024, more than 200
    // must have been compared.
    EXPECT_GT(compared, 200);
    // The background was erased first: nothing of the fill colour is left.
    EXPECT_NE(painted.pixel(1, 1), QColor(Qt::magenta).rgba());
    // Restored first, so that Escape goes to a window that is no longer minimised.
    dialog->setWindowState(Qt::WindowNoState);
    Press(dialog, Qt::Key_Escape);
  });
}

}  // namespace
