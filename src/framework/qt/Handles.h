#pragma once

// What the Qt backend keeps behind the framework's icon and device context handles.

#include <QPainter>
#include <QPixmap>
#include <QWidget>

struct HICON__ {  // NOLINT(bugprone-reserved-identifier)
  QPixmap pixmap;
};

struct HDC__ {  // NOLINT(bugprone-reserved-identifier)
  explicit HDC__(QWidget* widget) : painter(widget) {}
  QPainter painter;
};

namespace afxqt {

constexpr int kStandardIconSize = 32;  ///< SM_CXICON, SM_CYICON
constexpr int kSmallIconSize = 16;     ///< SM_CXSMICON, SM_CYSMICON

}  // namespace afxqt
