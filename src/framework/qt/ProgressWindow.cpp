// The Qt backend's progress window: a line of text and a Cancel button, kept responsive by the
// task's own steps.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "framework/Backend.h"

namespace afxbackend {

// Esc, the close box and the button all cancel; nothing else ends it.
struct ProgressWindow final : public QDialog {
  ProgressWindow(const std::string& title, const std::string& cancelLabel)
      : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint),
        label(new QLabel(this)),
        button(new QPushButton(QString::fromLocal8Bit(cancelLabel), this)) {
    setObjectName(QStringLiteral("progress"));
    setWindowTitle(QString::fromLocal8Bit(title));
    label->setObjectName(QStringLiteral("progressText"));
    label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 44);
    button->setObjectName(QStringLiteral("cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(button, 0, Qt::AlignRight);
    // The window keeps to the layout's size hint: the user cannot resize it, and a text wider than
    // the label's minimum widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    button->setDefault(true);
  }

  // Runs inside ShowProgress's event processing, so it only sets the flag and hides the window;
  // the object must outlive the call, and DestroyProgressWindow deletes it.
  void reject() override {
    cancelled = true;
    hide();
  }

  QLabel* label;
  QPushButton* button;
  // Nothing sets it back, so a cancelled window stays cancelled.
  bool cancelled = false;
};

ProgressWindow* CreateProgressWindow(const std::string& title, const std::string& cancelLabel) {
  return new ProgressWindow(title, cancelLabel);
}

// Returns whether the task should go on. Clicks are handled only during these calls, so a long
// step between two of them delays Cancel.
bool ShowProgress(ProgressWindow* window, const std::string& text) {
  if (window->cancelled) return false;
  window->label->setText(QString::fromLocal8Bit(text));
  if (!window->isVisible()) {
    window->show();
    window->raise();
    window->activateWindow();
  }
  // Handles pending events for about 20 ms at most; a click may set the flag here, hence the
  // second look at it below.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return !window->cancelled;
}

void DestroyProgressWindow(ProgressWindow* window) {
  delete window;
  // Syncs with the window system, so the closing does not wait for a later event loop.
  QGuiApplication::sync();
}

}  // namespace afxbackend
