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
/// its first paint. Until then it is sized from TemplateFontBaseUnits.
bool FontSettled(HWND hWnd);
/// The base units of a dialog template's font before the font is loaded: SimSun's, half as wide
/// as it is high, at the template's pixel size.
QSize TemplateFontBaseUnits(int pixelSize);
/// Whether a font's measure may size a dialog: no unit of nothing, none larger than the screen.
bool UsableBaseUnits(QSize measured, QSize screen);
QPixmap Pixmap(HICON hIcon);
/// A static control's text and the lines of it that it shows.
QString StaticControlText(const QWidget* control);
QStringList StaticControlLines(const QWidget* control);
Qt::Alignment StaticControlAlignment(const QWidget* control);

}  // namespace afxqt
