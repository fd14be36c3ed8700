#pragma once

// What lies under the framework's handles on Qt, for the framework's own tests.

#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include "framework/wintypes.h"

namespace afxqt {

QWidget* Widget(HWND hWnd);
/// The dialog's base units: the average character width and the height of its font, in pixels.
QSize BaseUnits(HWND hWnd);
/// Whether the dialog's font has been chosen and measured; it is once the dialog is shown, before
/// its first paint. Until then it is sized from afxqt::TemplateFontBaseUnits.
bool FontSettled(HWND hWnd);
QPixmap Pixmap(HICON hIcon);
/// A static control's text and the lines of it that it shows.
QString StaticControlText(const QWidget* control);
QStringList StaticControlLines(const QWidget* control);
Qt::Alignment StaticControlAlignment(const QWidget* control);

}  // namespace afxqt
