// The window on a disk whose directory holds 48-byte entries: its files
// listed, its summary, and one of them copied through the real save dialog.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "testkit/layout48_disk.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::Patterns;
using vorlip::testing::ReadFile;
using vorlip::testing::SampleLayout48Disk;

TEST_F(WindowTest, ListsAndCopiesAFileOfTheFortyEightByteEntryLayout) {
  QDir(dir.path()).mkdir("out");
  OpenThroughDialog(WriteImage("layout48.dsk", SampleLayout48Disk().Jv3()));

  auto* list = Control<QListWidget>("List1");
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  EXPECT_EQ(texts, (QStringList{"CROSS    DAT", "HIDDEN   DAT", "MANY     DAT", "PROG     CMD", "SYSTEM   SYS",
                                "TEXT     TXT"}));
  EXPECT_EQ(Control<QLineEdit>("Txtfiletype")->text(), "JV3");
  EXPECT_EQ(window->state().Disktype, " 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 3");
  EXPECT_EQ(window->state().newdosflag, 0);

  ClickRow(texts.indexOf("TEXT     TXT"));
  EXPECT_EQ(Control<QLineEdit>("Text1")->text(), "TEXT/TXT");
  const QString target = dir.filePath("out/TEXT.TXT");
  RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                 {TypeAndConfirm(target)});
  // Two full sectors and a partial third, copied whole.
  EXPECT_EQ(ReadFile(QFile::encodeName(target).toStdString()), Patterns(54, 56));
}

}  // namespace
}  // namespace vorlip::ui::testing
