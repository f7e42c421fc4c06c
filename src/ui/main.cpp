#include <QApplication>

#include "ui/vorlip_main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(vorlip::kProgramName));
  QApplication::setApplicationVersion(QString::fromLatin1(vorlip::kVersion));
  QApplication::setDesktopFileName(QStringLiteral("vorlip"));
  vorlip::ui::VorlipMain window;
  window.ShowAtStart();
  return app.exec();
}
