/*
 * Sorts the arguments into one of three results: end at once with an error (status 2), end at once
 * with text to print (status 0), or go on, with or without an image. Nothing is printed and the
 * program is not ended here; the caller acts on the returned fields. The tests run in a fixed
 * order, so a parse error wins over help, help over version, and both over the count of images.
 */
#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include "archives/archives.h"
#include "state/window.h"

namespace vorlip::ui {

CommandLine ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Lists the files of a JV1, JV3, DMK or IMD floppy-disk image, or of a headerless\n"
                     "sector dump, also inside an archive, and copies them out.\n"
                     "The image is only read, never written."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("IMAGE"), QStringLiteral("The disk image to open at start."),
                               QStringLiteral("[IMAGE]"));

  CommandLine line;
  const QString usage = QStringLiteral("Usage: vorlip [--help] [--version] [IMAGE]\n");
  // parse() reports a bad option by its result, where process() would print and exit by itself;
  // the caller can therefore read the arguments a second time.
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
    // The program and its version, then what this build reads.
    line.output = QStringLiteral("vorlip %1\n").arg(QString::fromLatin1(kVersion)) +
                  QStringLiteral("containers: JV1, JV3, DMK, IMD, headerless sector dumps\n") +
                  (ArchivesAreRead() ? QStringLiteral("archives: ") + QString::fromStdString(ArchiveFormatsRead())
                                     : QStringLiteral("archives: none (") + QString::fromLatin1(kArchivesNotBuilt) +
                                           QLatin1Char(')')) +
                  QLatin1Char('\n');
  } else if (parser.positionalArguments().size() > 1) {
    // Reached only without help or version: "a.dsk b.dsk" ends with status 2, but "--help a.dsk
    // b.dsk" prints the help and ends with 0.
    line.exitStatus = 2;
    line.error = QStringLiteral("vorlip: one IMAGE at most\n") + usage;
  } else if (!parser.positionalArguments().isEmpty()) {
    // exitStatus stays unset here, which tells the caller to carry on. The path need not exist for
    // it to be made absolute.
    line.image = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
  }
  return line;
}

}  // namespace vorlip::ui
