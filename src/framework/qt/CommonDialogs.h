#pragma once

// What the Qt backend's common dialogs (message boxes, choosers) take from its dialog windows.

#include <QWidget>

#include "framework/wintypes.h"

namespace afxqt {

/// The window a common dialog opens over: `owner`'s while it is on the screen, none else.
QWidget* ParentFor(HWND owner);

}  // namespace afxqt
