// The window on a DMK file another tool wrote: its files listed by the
// second reading, its summary, and one of them copied through the real save
// dialog.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "testkit/other_tools_dmk.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::OtherToolsDisk;
using vorlip::testing::OtherToolsDisks;
using vorlip::testing::ReadFile;

TEST_F(WindowTest, ListsAndCopiesAFileOfAMixedDensityDmkOfAnotherTool) {
  OtherToolsDisk kind;
  for (auto& k : OtherToolsDisks())
    if (k.name == "mixed-density-newdos") kind = k;
  QDir(dir.path()).mkdir("out");
  OpenThroughDialog(WriteImage("mixed.dsk", kind.image));

  auto* list = Control<QListWidget>("List1");
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  EXPECT_EQ(texts, (QStringList{"NEWA     CMD", "NEWB     DAT"}));
  EXPECT_EQ(Control<QLineEdit>("Txtfiletype")->text(), "DMK");
  EXPECT_EQ(window->state().Disktype, kind.summary);
  EXPECT_EQ(window->state().newdosflag, 1);

  ClickRow(texts.indexOf("NEWB     DAT"));
  const QString target = dir.filePath("out/NEWB.DAT");
  RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                 {TypeAndConfirm(target)});
  // Lump 100 counted from track 1, granule 1: sectors 1015-1018.
  EXPECT_EQ(ReadFile(QFile::encodeName(target).toStdString()), kind.files[1].data);
}

}  // namespace
}  // namespace vorlip::ui::testing
