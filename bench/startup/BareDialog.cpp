// The floor for vornex's start-up: a bare Qt 6 dialog with the same four controls, texts, font
// and size, written the plain Qt way. Esc closes it.

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPushButton>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("CGM转换文件生成程序"));
  QFont font(QStringLiteral("AR PL UMing CN"));
  font.setPixelSize(12);
  dialog.setFont(font);
  dialog.setFixedSize(480, 170);
  auto* button = new QPushButton(QStringLiteral("生成prg文件"), &dialog);
  button->setGeometry(366, 102, 74, 21);
  button->setDefault(true);
  auto* title = new QLabel(QStringLiteral("I-Deas转换CGM程序"), &dialog);
  title->setGeometry(186, 23, 104, 12);
  auto* version = new QLabel(QStringLiteral("Tavik v1.0 20130509"), &dialog);
  version->setGeometry(366, 147, 104, 12);
  version->setAlignment(Qt::AlignRight);
  auto* usage = new QLabel(QStringLiteral("使用说明：\n1.将本文件拷入要转换的图纸目录；\n"
                                          "2.目录中不要有中文或空格,I-Deas不支持；\n"
                                          "3.运行本软件，单击生成prg文件；\n"
                                          "4.将生成的prg文件在I-Deas里运行。"),
                           &dialog);
  usage->setGeometry(45, 62, 239, 65);
  usage->setWordWrap(true);
  dialog.show();
  return application.exec();
}
