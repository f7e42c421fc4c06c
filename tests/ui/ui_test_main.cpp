// Window tests need a QApplication; without any display they use the
// offscreen platform, whose notes about what it cannot do are left out.
// Settings live in a temporary folder.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

QtMessageHandler qtDefault = nullptr;

void Quieter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  qtDefault(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qtDefault = qInstallMessageHandler(Quieter);
  QApplication app(argc, argv);
  // What the window remembers goes to a folder of the run's own, never the
  // user's settings.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  return RUN_ALL_TESTS();
}
