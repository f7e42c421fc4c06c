/*
 * Sorts the arguments into a CommandLine and leaves the printing and exiting to the caller. The
 * cases are tried in a fixed order: parse error, help, version, too many images, one image; the
 * first that fits decides the result. An exit status left unset means that the window should open,
 * with or without an image.
 */
#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include "archives/archives.h"
#include "image/container_names.h"
#include "state/window.h"

namespace vorlip::ui {

CommandLine ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Lists the files of floppy-disk images and copies them out. It opens\n") +
      QString::fromStdString(ContainerList()) +
      (ArchivesAreRead() ? QStringLiteral(",\nand archives that hold them.") : QStringLiteral(".")) +
      QStringLiteral("\nThe image is only read, never written."));
  const QCommandLineOption help = parser.addHelpOption();
  // -v is verbose in both programs; the version is -V.
  const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")},
                                   QStringLiteral("Displays version information."));
  const QCommandLineOption verbose({QStringLiteral("v"), QStringLiteral("verbose")},
                                   QStringLiteral("Also writes what the status line says to standard error."));
  parser.addOption(version);
  parser.addOption(verbose);
  parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("The disk image to open at start."),
                               QStringLiteral("[IMAGE]"));

  CommandLine line;
  const QString usage = QStringLiteral("Usage: vorlip [-v] [--help] [-V | --version] [IMAGE]\n");
  // parse() only reports a failure, where process() would print the message and end the program
  // itself.
  if (!parser.parse(arguments)) {
    line.exitStatus = 2;
    line.error = QStringLiteral("vorlip: %1\n").arg(parser.errorText()) + usage;
    // Stays false for other parse errors, such as a value given to a plain switch (--verbose=1),
    // since reading those again would not help.
    line.unknownOption = !parser.unknownOptionNames().isEmpty();
  } else if (parser.isSet(help)) {
    // Tested before the version, so `vorlip -V --help` prints the help.
    line.exitStatus = 0;
    // Qt names the program after its file, or not at all before a
    // QApplication exists; the usage line names the command.
    line.output = parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                                            QStringLiteral("Usage: vorlip"));
  } else if (parser.isSet(version)) {
    line.exitStatus = 0;
    // The program and its version, then what this build reads.
    line.output = QStringLiteral("vorlip %1\n").arg(QString::fromLatin1(kVersion)) +
                  QStringLiteral("containers: ") + QString::fromStdString(ContainerList()) + QLatin1Char('\n') +
                  (ArchivesAreRead() ? QStringLiteral("archives: ") + QString::fromStdString(ArchiveFormatsRead())
                                     : QStringLiteral("archives: none (") + QString::fromLatin1(kArchivesNotBuilt) +
                                           QLatin1Char(')')) +
                  QLatin1Char('\n');
  } else if (parser.positionalArguments().size() > 1) {
    line.exitStatus = 2;
    line.error = QStringLiteral("vorlip: one IMAGE at most\n") + usage;
  } else if (!parser.positionalArguments().isEmpty()) {
    // Only the text of the path is worked on: a file that does not exist is made absolute just the
    // same and is not reported here.
    line.image = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
  }
  // The `!` asks whether a status is set, not whether it is zero: after --help the status is 0 and
  // verbose still stays false.
  line.verbose = !line.exitStatus && parser.isSet(verbose);
  return line;
}

}  // namespace vorlip::ui
