// The window on a CP/M disk: its files listed with their users, the
// summary, the viewer's facts, and a file copied through the save dialog.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "testkit/cpm_disk.h"
#include "ui/entry_viewer.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using namespace vorlip::testing;

// Takes one CP/M disk from recipe to saved file: the recipe is built into an IMD image, opened
// through the real dialog, read back from the list and summary, and copied out with the Copy
// button. The same recipe supplies both the image and the expected bytes, so the two cannot drift
// apart.
TEST_F(WindowTest, ListsACpmDiskWithItsUsersAndCopiesAFileOfOne) {
  QDir(dir.path()).mkdir("out");
  const CpmDiskRecipe recipe = SampleCpmDisks().front().recipe;
  OpenThroughDialog(WriteImage("cpm.imd", CpmToImd(BuildCpmSectors(recipe))));

  auto* list = Control<QListWidget>("List1");
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  EXPECT_EQ(texts, (QStringList{"1:README   TXT", "3:TOOL     COM", "BIG      DAT", "EMPTY       ", "GONE     BAK",
                                "README   TXT"}));
  EXPECT_EQ(Control<QLineEdit>("Txtfiletype")->text(), "IMD");
  EXPECT_EQ(window->state().Disktype,
            " 80 Track   D/Density  D/Sided  Sec/Trk = 10 ( 512 bytes)  Block = 2048  Dir = 192   CP/M");

  // Two files are called README TXT and differ only in the user prefix, so the row is looked up by
  // its full text.
  ClickRow(static_cast<int>(texts.indexOf("1:README   TXT")));
  EXPECT_EQ(Control<QLineEdit>("Text1")->text(), "1:README/TXT");
  if (window->ViewerShown()) {
    EXPECT_TRUE(window->viewer()->factsLabel()->text().contains("User: 1"))
        << window->viewer()->factsLabel()->text().toStdString();
  }
  const QString target = dir.filePath("out/README.TXT");
  RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                 {TypeAndConfirm(target)});
  // Index 2 ties this check to the recipe's order: that entry must stay the README listed under
  // user 1.
  EXPECT_EQ(ReadFile(QFile::encodeName(target).toStdString()), CpmRecords(recipe.files[2]));
}

}  // namespace
}  // namespace vorlip::ui::testing
