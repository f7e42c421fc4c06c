#include <QApplication>
#include <QStyle>
#include <QTimer>
#include <cstdio>
#include <thread>

#include <fontconfig/fontconfig.h>

#include "ui/command_line.h"
#include "ui/deferred_icon_style.h"
#include "ui/status_line.h"
#include "ui/vorlip_main.h"

namespace {

int Finish(const vorlip::ui::CommandLine& line) {
  std::fputs(line.output.toLocal8Bit().constData(), stdout);
  std::fputs(line.error.toLocal8Bit().constData(), stderr);
  return *line.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // --help, --version and usage errors answer without a display.
  QStringList given;
  for (int i = 0; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
  vorlip::ui::CommandLine line = vorlip::ui::ReadCommandLine(given);
  if (line.exitStatus && !line.unknownOption) return Finish(line);

  // The menu stays in the window, where the layout places the controls
  // below it; nor does the program then ask the session bus at start whether
  // a desktop would show it elsewhere.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  // The first text the window measures reads the system's font
  // configuration, a few milliseconds of work: done here while Qt connects
  // to the display, the window shows that much sooner.
  std::thread fontConfiguration([] { FcInit(); });
  QApplication app(argc, argv);
  fontConfiguration.join();
  QApplication::setApplicationName(QString::fromLatin1(vorlip::kProgramName));
  QApplication::setApplicationVersion(QString::fromLatin1(vorlip::kVersion));
  QApplication::setDesktopFileName(QStringLiteral("org.vorlip.Vorlip"));
  if (line.unknownOption) line = vorlip::ui::ReadCommandLine(QApplication::arguments());
  if (line.exitStatus) return Finish(line);
  // The style chosen for the program (by the desktop or -style) stays.
  QApplication::setStyle(new vorlip::ui::DeferredIconStyle(QApplication::style()->name()));

  vorlip::ui::VorlipMain window(nullptr, true);
  window.ShowAtStart();
  window.statusLine()->EchoToStandardError(line.verbose);
  if (line.image) QTimer::singleShot(0, &window, [&window, &line] { window.OpenGiven(*line.image); });
  return app.exec();
}
