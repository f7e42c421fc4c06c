// The viewer pane beside the form: it follows the selection, shows each
// kind of file of the demo disk in its readable form or as hex, opens by
// F3, a double-click and the list's menu, saves what it shows as text, and
// says why a file cannot be read.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <tuple>

#include "testkit/demo_image_disk.h"
#include "testkit/dos_disk.h"
#include "testkit/imd_builder.h"
#include "ui/entry_viewer.h"
#include "ui/form_scroller.h"
#include "ui/status_line.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::BuildDemoDisk;
using vorlip::testing::ReadFile;
using vorlip::testing::WriteFile;

class ViewerTest : public WindowTest {
 protected:
  void OpenDemo() {
    window->OpenGiven(WriteImage("demo.dsk", BuildDemoDisk().image));
    ASSERT_GT(List1()->count(), 0);
  }
  QListWidget* List1() const { return Control<QListWidget>("List1"); }
  int Row(const QString& text) const {
    for (int i = 0; i < List1()->count(); ++i)
      if (List1()->item(i)->text() == text) return i;
    ADD_FAILURE() << "no row " << text.toStdString();
    return 0;
  }
  EntryViewer* Viewer() const { return window->viewer(); }
  QString Shown() const { return Viewer()->content()->toPlainText(); }
};

TEST_F(ViewerTest, FollowsTheSelectionAndShowsEachKindReadably) {
  OpenDemo();
  ASSERT_TRUE(window->ViewerShown());
  const struct {
    const char* row;
    const char* name;
    const char* kind;
    QString starts;
  } cases[] = {
      {"PATTERN  BAS", "PATTERN/BAS", "Kind: BASIC program",
       "10 CLS\n20 REM DRAW A TRIANGLE OF STARS\n30 FOR I=1 TO 12\n40 PRINT TAB(20-I);STRING$(I*2-1,\"*\")\n"
       "50 NEXT I\n60 PRINT \"THAT IS ALL\":END\n"},
      {"MONITOR  CMD", "MONITOR/CMD", "Kind: load module", "MONITOR"},
      {"LETTER   TXT", "LETTER/TXT", "Kind: text", "Dear reader,\n\nthis letter"},
      {"LEDGER   DAT", "LEDGER/DAT", "Kind: text", "DATE      ITEM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ClickRow(Row(QString::fromLatin1(c.row)));
    EXPECT_EQ(Viewer()->nameLabel()->text(), c.name);
    EXPECT_TRUE(Viewer()->factsLabel()->text().startsWith(c.kind)) << Viewer()->factsLabel()->text().toStdString();
    EXPECT_TRUE(Shown().contains(c.starts)) << Shown().toStdString();
  }
  // The load module's map gives its blocks' addresses; its facts the size
  // by the entry and the record count.
  ClickRow(Row("MONITOR  CMD"));
  EXPECT_TRUE(Shown().contains("7000")) << Shown().toStdString();
  EXPECT_TRUE(Viewer()->factsLabel()->text().contains("Size: 281 bytes"));
  EXPECT_TRUE(Viewer()->factsLabel()->text().contains("Records: 2"));
  // The pane stays beside what the window shows of the form: right of it,
  // or below.
  EXPECT_FALSE(Viewer()->geometry().intersects(window->scroller()->formArea()));

  // The hex switch, and back.
  ClickRow(Row("PATTERN  BAS"));
  Viewer()->hexSwitch()->setChecked(true);
  EXPECT_TRUE(Shown().startsWith("00000000  ff ")) << Shown().toStdString();
  Viewer()->hexSwitch()->setChecked(false);
  EXPECT_TRUE(Shown().startsWith("10 CLS\n"));
  // The text switch shows any file as text, and turns the hex switch off.
  Viewer()->hexSwitch()->setChecked(true);
  Viewer()->textSwitch()->setChecked(true);
  EXPECT_FALSE(Viewer()->hexSwitch()->isChecked());
  EXPECT_TRUE(Shown().startsWith("\\xFF")) << Shown().toStdString();
  Viewer()->hexSwitch()->setChecked(true);
  EXPECT_FALSE(Viewer()->textSwitch()->isChecked());
  Viewer()->hexSwitch()->setChecked(false);

  // The fixed-width font.
  EXPECT_TRUE(QFontInfo(Viewer()->content()->font()).fixedPitch());
}

// The viewer reads from a copy: selecting, as the form's own display
// does, changes no field of the record; a Copy still gathers what it did.
TEST_F(ViewerTest, SelectingAFileLeavesTheRecordAsItWas) {
  OpenDemo();
  ClickRow(Row("STORY    TXT"));
  RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                 {TypeAndConfirm(Path("STORY.TXT"))});
  const State& s = window->state();
  const auto before = std::make_tuple(s.filebuf.bytes(), s.fpa, s.fpb, s.secnum, s.Copyfilename, s.TrkToFind,
                                      s.SideToFind, s.SecToFind, s.errflg, s.spg, s.dirsec);
  for (const char* row : {"PATTERN  BAS", "MONITOR  CMD", "HELLO    BAS"}) ClickRow(Row(QString::fromLatin1(row)));
  ASSERT_EQ(Viewer()->nameLabel()->text(), "HELLO/BAS");
  const auto after = std::make_tuple(s.filebuf.bytes(), s.fpa, s.fpb, s.secnum, s.Copyfilename, s.TrkToFind,
                                     s.SideToFind, s.SecToFind, s.errflg, s.spg, s.dirsec);
  EXPECT_TRUE(before == after);
}

TEST_F(ViewerTest, OpensByF3ADoubleClickAndTheListsMenu) {
  OpenDemo();
  const int row = Row("LETTER   TXT");
  ClickRow(row);
  auto closeIt = [this] {
    QTest::mouseClick(Viewer()->closeButton(), Qt::LeftButton);
    ASSERT_FALSE(window->ViewerShown());
  };
  closeIt();
  // Closed, it does not follow the selection.
  ClickRow(Row("PATTERN  BAS"));
  ClickRow(row);

  // Shortcuts reach the window while it is the active one.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(List1(), Qt::Key_F3);
  ASSERT_TRUE(window->ViewerShown());
  EXPECT_EQ(Viewer()->nameLabel()->text(), "LETTER/TXT");
  closeIt();

  QListWidgetItem* item = List1()->item(Row("PATTERN  BAS"));
  ClickRow(List1()->row(item));  // the first click of the two
  QTest::mouseDClick(List1()->viewport(), Qt::LeftButton, {}, List1()->visualItemRect(item).center());
  ASSERT_TRUE(window->ViewerShown());
  EXPECT_EQ(Viewer()->nameLabel()->text(), "PATTERN/BAS");
  closeIt();

  // The list's own menu: its View File item.
  bool chosen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll.stop();
    for (QAction* a : menu->actions())
      if (a->text() == "&View File") {
        chosen = true;
        menu->close();
        a->trigger();
        return;
      }
    menu->close();
  });
  poll.start(10);
  QTimer::singleShot(3000, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  emit List1()->customContextMenuRequested(List1()->visualItemRect(item).center());
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(window->ViewerShown());
}

TEST_F(ViewerTest, SaveAsTextWritesWhatThePaneShows) {
  OpenDemo();
  ClickRow(Row("PATTERN  BAS"));
  const QString target = Path("pattern.txt");
  RunWithDialogs([this] { QTest::mouseClick(Viewer()->saveButton(), Qt::LeftButton); }, {TypeAndConfirm(target)});
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(written.readAll()), Shown());
  written.close();
  EXPECT_TRUE(window->statusLine()->text().startsWith("Saved pattern.txt ("))
      << window->statusLine()->text().toStdString();

  // A file of the name: the overwrite question, answered No, keeps it.
  QFile::remove(target);
  WriteFile(QFile::encodeName(target).toStdString(), Bytes{'k', 'e', 'e', 'p'});
  MessageSeen asked;
  RunWithDialogs([this] { QTest::mouseClick(Viewer()->saveButton(), Qt::LeftButton); },
                 {TypeAndConfirm(target), PressReturn(&asked)});
  EXPECT_EQ(asked.text, "Overwrite existing file?");
  EXPECT_TRUE(asked.details.contains(target)) << asked.details.toStdString();
  EXPECT_EQ(ReadFile(QFile::encodeName(target).toStdString()), (Bytes{'k', 'e', 'e', 'p'}));
}

// The same disk as an IMD file reads alike; a sector recorded with a data
// error is shown as read and counted.
TEST_F(ViewerTest, OtherContainersAndDamagedSectors) {
  vorlip::testing::Disk disk = TwoSidedDisk();
  PutEntry(disk, kFirstEntrySector, 0, {0x10, "GOOD", "DAT", 2, {1, 0x01, 0xFF}});
  vorlip::testing::ImdOptions damaged;
  damaged.dataErrors = {37};  // the second sector of GOOD/DAT
  const struct {
    const char* file;
    Bytes image;
    const char* type;
    bool damage;
  } cases[] = {
      {"good.imd", vorlip::testing::ToImd(vorlip::testing::ImdFromDisk(disk)), "IMD", false},
      {"hurt.imd", vorlip::testing::ToImd(vorlip::testing::ImdFromDisk(disk, damaged)), "IMD", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RunWithDialogs([&] { window->OpenGiven(WriteImage(c.file, c.image)); }, {});
    EXPECT_EQ(Control<QLineEdit>("Txtfiletype")->text(), c.type);
    ASSERT_EQ(List1()->count(), 1);
    ClickRow(0);
    ASSERT_TRUE(window->ViewerShown());
    EXPECT_EQ(Viewer()->view().bytes, vorlip::testing::Patterns(36, 37));
    EXPECT_EQ(Viewer()->factsLabel()->text().contains("Damaged sectors: 1"), c.damage)
        << Viewer()->factsLabel()->text().toStdString();
  }
}

// A file one of whose sectors is not on the image: the viewer shows what
// can be read, the missing sector filled with E5 and named.
TEST_F(ViewerTest, AFileWithAMissingSectorShowsTheRest) {
  using namespace vorlip::testing;
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirTrack = 17});
  d.Entry(0, 0, {.name = "ALPHA", .ext = "TXT", .records = 3, .extentBytes = Extents({Pair(3, 0, 1)})});
  const int first = d.TrackStart(3);
  Bytes expected = d.Data(first);
  expected.insert(expected.end(), 256, 0xE5);
  expected.insert(expected.end(), d.Data(first + 2).begin(), d.Data(first + 2).end());
  d.disk().sectors.erase(d.disk().sectors.begin() + first + 1);
  window->OpenGiven(WriteImage("gap.dsk", d.Image(Layout::JV3)));
  ClickRow(Row("ALPHA    TXT"));
  ASSERT_TRUE(window->ViewerShown());
  EXPECT_EQ(Viewer()->view().bytes, expected);
  const std::string facts = Viewer()->factsLabel()->text().toStdString();
  EXPECT_EQ(facts.find("Kind: empty"), std::string::npos) << facts;
  EXPECT_NE(facts.find("Missing sectors: 31 (shown as E5 bytes)"), std::string::npos) << facts;
  EXPECT_TRUE(Viewer()->findChild<QLabel*>("ViewerReason")->text().contains("sector 31"));

  // The copy fails as it always has (its message box), then offers to save
  // what can be read; its default saves it, the missing sector filled.
  MessageSeen failed, offered;
  RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                 {PressReturn(&failed), PressReturn(&offered), TypeAndConfirm(Path("ALPHA.TXT"))});
  EXPECT_EQ(failed.text, QString::fromStdString(messages::CopyReadFailed().text));
  EXPECT_TRUE(offered.details.contains("Save what can be read")) << offered.details.toStdString();
  EXPECT_EQ(ReadFile(Path("ALPHA.TXT").toStdString()), expected);
  EXPECT_TRUE(window->statusLine()->text().contains("1 sectors not on the image filled with E5"))
      << window->statusLine()->text().toStdString();
}

TEST_F(ViewerTest, AFileThatCannotBeReadShowsWhy) {
  // An entry whose extent lies on a track beyond the disk's last.
  vorlip::testing::Disk disk = TwoSidedDisk();
  PutEntry(disk, kFirstEntrySector, 0, {0x10, "GOOD", "DAT", 1, {1, 0x00, 0xFF}});
  PutEntry(disk, kFirstEntrySector, 1, {0x10, "FAR", "DAT", 1, {70, 0x00, 0xFF}});
  window->OpenGiven(WriteImage("far.dsk", vorlip::testing::ToJv3(disk)));
  ClickRow(Row("FAR      DAT"));
  ASSERT_TRUE(window->ViewerShown());
  auto* reason = Viewer()->findChild<QLabel*>("ViewerReason");
  ASSERT_NE(reason, nullptr);
  EXPECT_FALSE(reason->isHidden());
  EXPECT_FALSE(reason->text().isEmpty());
  EXPECT_FALSE(reason->text().contains("filebuf")) << reason->text().toStdString();
  ClickRow(Row("GOOD     DAT"));
  EXPECT_TRUE(reason->isHidden()) << reason->text().toStdString();
}

}  // namespace
}  // namespace vorlip::ui::testing
