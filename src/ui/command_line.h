#pragma once
// The window's command line: `vorlip [-v] [IMAGE]`, `vorlip --help`,
// `vorlip -V` or `--version`.  -v means what it means to vorlip-cli: say
// more (what the status line says, on standard error too).
#include <QString>
#include <QStringList>
#include <optional>

namespace vorlip::ui {

struct CommandLine {
  // Set when the program ends at once: it prints `output` to standard
  // output and `error` to standard error, then exits with this status.
  std::optional<int> exitStatus;
  QString output;
  QString error;
  // The arguments held an option unknown to the program, which may be one
  // of Qt's own (-platform, -display ...): read them again once
  // QApplication has taken those out.
  bool unknownOption = false;
  // The image to open once the window is up, made absolute against the
  // folder the program was started in (the window changes it).
  std::optional<QString> image;
  bool verbose = false;
};

// `arguments` start with the program's name.
CommandLine ReadCommandLine(const QStringList& arguments);

}  // namespace vorlip::ui
