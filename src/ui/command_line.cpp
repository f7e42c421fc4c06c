#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include "state/window.h"

namespace vorlip::ui {

CommandLine ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Lists the files of a JV1, JV3 or DMK floppy-disk image and copies them out.\n"
                     "The image is only read, never written."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("The disk image to open at start."),
                               QStringLiteral("[IMAGE]"));

  CommandLine line;
  const QString usage = QStringLiteral("Usage: vorlip [--help] [--version] [IMAGE]\n");
  if (!parser.parse(arguments)) {
    line.exitStatus = 2;
    line.error = QStringLiteral("vorlip: %1\n").arg(parser.errorText()) + usage;
    line.unknownOption = !parser.unknownOptionNames().isEmpty();
  } else if (parser.isSet(help)) {
    line.exitStatus = 0;
    // Qt names the program after its file, or not at all before a
    // QApplication exists; the usage line names the command.
    line.output = parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                                            QStringLiteral("Usage: vorlip"));
  } else if (parser.isSet(version)) {
    line.exitStatus = 0;
    line.output = QStringLiteral("vorlip %1\n").arg(QString::fromLatin1(kVersion));
  } else if (parser.positionalArguments().size() > 1) {
    line.exitStatus = 2;
    line.error = QStringLiteral("vorlip: one IMAGE at most\n") + usage;
  } else if (!parser.positionalArguments().isEmpty()) {
    line.image = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
  }
  return line;
}

}  // namespace vorlip::ui
