// The yardstick for the window's start: an empty QMainWindow, maximised, built
// with the same Qt and the same flags as the program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.showMaximized();
  return app.exec();
}
