// Why, in the window: the status line after an Open and a Copy, in the
// command line's words, and the file and reason beneath every message box.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ui/status_line.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::DiskShape;
using vorlip::testing::DmkOptions;
using vorlip::testing::StandardDisk;
using vorlip::testing::ToDmk;
using vorlip::testing::ToJv3;

// Drives the window through opens and copies and checks what it tells the user afterwards. An open
// goes through OpenGiven and a copy through a click on the copy button, both inside RunWithDialogs
// with a list of answers for the dialogs that appear. The outcome is then read from the status
// line and from the text and details captured in MessageSeen. The tests use the window and
// temporary folder they get from WindowTest, and the copy test builds on the file its own first
// step saved.
class ReasonsTest : public WindowTest {
 protected:
  QString Status() const { return window->statusLine()->text(); }
  QListWidget* List1() const { return Control<QListWidget>("List1"); }
  // The whole row text must match, padding included: the name fills nine columns before the
  // extension, so GOOD takes five spaces and FAR six.
  int Row(const char* text) const {
    for (int i = 0; i < List1()->count(); ++i)
      if (List1()->item(i)->text() == QLatin1String(text)) return i;
    // This failure does not end the test; row 0 is returned and the caller goes on with it.
    ADD_FAILURE() << "no row " << text;
    return 0;
  }
  void PressCopy(std::vector<DialogScript::Step> steps) {
    RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                   std::move(steps));
  }
};

// A disk whose second directory sector of entries is not on the image.
Bytes MissingDirectorySector() {
  vorlip::testing::Disk disk = TwoSidedDisk();
  PutEntry(disk, kFirstEntrySector, 0, {0x10, "FIRST", "DAT", 1, {1, 0x00, 0xFF}});
  // LOST goes into the sector removed below, so the expected status counts one file, FIRST.
  PutEntry(disk, kFirstEntrySector + 1, 0, {0x10, "LOST", "DAT", 1, {2, 0x00, 0xFF}});
  // Erased after both entries are written, because the removal shifts later sectors down and this
  // index then holds a different one.
  disk.sectors.erase(disk.sectors.begin() + kFirstEntrySector + 1);
  return ToJv3(disk);
}

TEST_F(ReasonsTest, StatusLineSaysWhatAnOpenListedAndWhyNot) {
  const struct {
    const char* file;
    Bytes image;
    const char* status;  // in the command line's words
  } cases[] = {
      {"sample.dsk", SampleImage(), "sample.dsk: 7 files listed"},
      {"sixteen.dsk", Bytes(16, 0),
       "sixteen.dsk: not listed: the image is cut short: the disk needs bytes beyond its 16 bytes"},
      {"unmarked.dsk", ToJv3(StandardDisk(DiskShape{.tracks = 35, .dirTrack = -1})),
       "unmarked.dsk: not listed: no directory of a known layout found: JV3, 35 tracks, 1 side, its sectors are "
       "256 bytes"},
      {"gap.dsk", MissingDirectorySector(),
       "gap.dsk: listed in part: the listing stopped at a directory sector that is missing or has no directory mark "
       "(1 file listed)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The empty list means no dialog is answered: even the images that are not listed report
    // through the status line alone.
    RunWithDialogs([&] { window->OpenGiven(WriteImage(c.file, c.image)); }, {});
    EXPECT_EQ(Status().toStdString(), c.status);
  }
}

TEST_F(ReasonsTest, OpenMessageBoxesNameTheFileAndWhy) {
  DmkOptions real;
  real.realDiskSignature = true;
  // missing.dsk is never written, and the empty name gives the test folder itself. The first case
  // asks only that some reason be given.
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {Path("missing.dsk"), "Reason: "},
      {WriteImage("real.dsk", ToDmk(StandardDisk(DiskShape{}), real)), "Reason: a DMK image of a real disk"},
      {WriteImage("noheader.dsk", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), "Reason: not a disk image"},
      {Path(""), "Reason: it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    MessageSeen seen;
    RunWithDialogs([&] { window->OpenGiven(c.path); }, {PressReturn(&seen)});
    EXPECT_TRUE(seen.details.startsWith("File: " + QDir::toNativeSeparators(QFileInfo(c.path).absoluteFilePath())))
        << seen.details.toStdString();
    // The status check below takes everything after "Reason: ", which is 8 characters long, so the
    // reason has to be the last part of the details and appear word for word in the status line.
    EXPECT_TRUE(seen.details.contains(c.reason)) << seen.details.toStdString();
    EXPECT_FALSE(seen.details.contains("Reason: -")) << seen.details.toStdString();
    // The status line says the same.
    EXPECT_TRUE(Status().contains(seen.details.mid(seen.details.indexOf("Reason: ") + 8))) << Status().toStdString();
  }
}

TEST_F(ReasonsTest, CopyStatusAndMessageBoxDetails) {
  vorlip::testing::Disk disk = TwoSidedDisk();
  PutEntry(disk, kFirstEntrySector, 0, {0x10, "GOOD", "DAT", 1, {1, 0x00, 0xFF}});
  // Differs from GOOD only in its name and in 70 where GOOD has 1; it is still listed, but reading
  // it fails.
  PutEntry(disk, kFirstEntrySector, 1, {0x10, "FAR", "DAT", 1, {70, 0x00, 0xFF}});
  QDir(dir.path()).mkdir("out");
  RunWithDialogs([&] { window->OpenGiven(WriteImage("far.dsk", ToJv3(disk))); }, {});

  // Saved: where, and how much.
  ClickRow(Row("GOOD     DAT"));
  PressCopy({TypeAndConfirm(Path("out/GOOD.DAT"))});
  EXPECT_EQ(Status(), "Saved GOOD.DAT (256 bytes) in " + QDir::toNativeSeparators(QDir(Path("out")).absolutePath()));

  // Not readable: the box's own text, with the entry and the reason beneath.
  ClickRow(Row("FAR      DAT"));
  MessageSeen readFailed;
  // One message box is the only dialog: the read fails before any path is asked for.
  PressCopy({PressReturn(&readFailed)});
  EXPECT_EQ(readFailed.text, "This file could not be read from the disk image; nothing was copied.");
  EXPECT_TRUE(readFailed.details.contains("FAR/DAT")) << readFailed.details.toStdString();
  EXPECT_TRUE(readFailed.details.contains("far.dsk")) << readFailed.details.toStdString();
  EXPECT_TRUE(readFailed.details.contains("Reason: ")) << readFailed.details.toStdString();
  EXPECT_TRUE(Status().startsWith("FAR/DAT not saved: ")) << Status().toStdString();

  // A read-only file where the file would go: asked, then the save fails
  // and says why.
  ClickRow(Row("GOOD     DAT"));
  const QString target = Path("out/GOOD.DAT");
  // The target exists because the first copy saved it. Without the read-only permission the later
  // steps would have no failure to see, hence the ASSERT.
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner));
  MessageSeen asked, saveFailed;
  // Answers in the order the dialogs come: the path, Yes to overwriting, then Return on the
  // failure.
  PressCopy({TypeAndConfirm(target), ClickButton(QMessageBox::Yes, &asked), PressReturn(&saveFailed)});
  EXPECT_EQ(asked.text, "Overwrite existing file?");
  // Compared whole, since the question names only the file; the failure box adds a reason after
  // it.
  EXPECT_EQ(asked.details, "File: " + QDir::toNativeSeparators(target));
  EXPECT_EQ(saveFailed.text, "Error occurred while trying to close file, please retry.");
  EXPECT_TRUE(saveFailed.details.startsWith("File: " + QDir::toNativeSeparators(target)))
      << saveFailed.details.toStdString();
  EXPECT_TRUE(saveFailed.details.contains("may not be written")) << saveFailed.details.toStdString();
  EXPECT_TRUE(Status().contains("may not be written")) << Status().toStdString();
}

}  // namespace
}  // namespace vorlip::ui::testing
