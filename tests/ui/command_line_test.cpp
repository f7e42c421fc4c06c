// The window's command line, read before any window exists.
#include <QDir>

#include <gtest/gtest.h>

#include "image/container_names.h"
#include "ui/command_line.h"

namespace vorlip::ui {
namespace {

// An empty exitStatus tells the caller to go on and open the window. An empty image means that no
// path was given.
TEST(CommandLineTest, ImagePathsBecomeAbsoluteAgainstTheStartingFolder) {
  const CommandLine none = ReadCommandLine({"vorlip"});
  EXPECT_FALSE(none.exitStatus);
  EXPECT_FALSE(none.image);

  const CommandLine relative = ReadCommandLine({"vorlip", "disks/a b.DSK"});
  EXPECT_FALSE(relative.exitStatus);
  EXPECT_EQ(relative.image, QDir::current().absoluteFilePath("disks/a b.DSK"));

  const CommandLine absolute = ReadCommandLine({"vorlip", "/images/x.jv3"});
  EXPECT_EQ(absolute.image, QStringLiteral("/images/x.jv3"));

  // After "--" a name that starts with a dash is an image too.
  const CommandLine dashed = ReadCommandLine({"vorlip", "--", "-x.dsk"});
  EXPECT_FALSE(dashed.exitStatus);
  EXPECT_EQ(dashed.image, QDir::current().absoluteFilePath("-x.dsk"));
}

// -v means what it means to vorlip-cli: say more.  The version is -V.
TEST(CommandLineTest, VerboseIsMinusVInBothPrograms) {
  for (const char* spelling : {"-v", "--verbose"}) {
    const CommandLine line = ReadCommandLine({"vorlip", spelling, "a.dsk"});
    EXPECT_FALSE(line.exitStatus) << spelling;
    EXPECT_TRUE(line.verbose) << spelling;
    EXPECT_EQ(line.image, QDir::current().absoluteFilePath("a.dsk"));
  }
  EXPECT_FALSE(ReadCommandLine({"vorlip", "a.dsk"}).verbose);
  const CommandLine help = ReadCommandLine({"vorlip", "--help"});
  EXPECT_TRUE(help.output.contains("-v, --verbose")) << help.output.toStdString();
  EXPECT_TRUE(help.output.contains("-V, --version")) << help.output.toStdString();
  // It names every kind of file the program opens.
  for (const char* kind : kContainerNames)
    EXPECT_TRUE(help.output.simplified().contains(QString::fromLatin1(kind))) << kind;
}

TEST(CommandLineTest, HelpVersionAndMistakesEndAtOnce) {
  struct Case {
    QStringList arguments;
    int status;
    const char* output;  // a part of what goes to standard output
    const char* error;   // a part of what goes to standard error
    bool unknownOption;
  } cases[] = {
      {{"vorlip", "--version"}, 0, "vorlip 3\n", "", false},
      {{"vorlip", "--version"}, 0, "\ncontainers: JV1, JV3, DMK, IMD, HFE, headerless sector dumps\narchives: ", "", false},
      {{"vorlip", "-V"}, 0, "vorlip 3\n", "", false},
      {{"vorlip", "--help"}, 0, "Usage: vorlip [options] [IMAGE]", "", false},
      {{"vorlip", "a.dsk", "b.dsk"}, 2, "", "one IMAGE at most", false},
      {{"vorlip", "--bogus"}, 2, "", "Unknown option 'bogus'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const CommandLine line = ReadCommandLine(c.arguments);
    ASSERT_TRUE(line.exitStatus);
    EXPECT_EQ(*line.exitStatus, c.status);
    EXPECT_TRUE(line.output.contains(QString::fromLatin1(c.output))) << line.output.toStdString();
    EXPECT_TRUE(line.error.contains(QString::fromLatin1(c.error))) << line.error.toStdString();
    EXPECT_EQ(line.output.isEmpty(), *c.output == 0);
    EXPECT_EQ(line.unknownOption, c.unknownOption);
    EXPECT_FALSE(line.image);
  }
}

}  // namespace
}  // namespace vorlip::ui
