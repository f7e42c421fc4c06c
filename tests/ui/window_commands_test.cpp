// The window running the commands: Open through the real dialog and by a
// drop, the list click, Copy through the real save dialog, Exit, and every
// message box as the window shows it.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "commands/commands.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::ReadFile;
using vorlip::testing::ToDmk;
using vorlip::testing::WriteFile;

// Drives the window as a user would, by menu, drop, list click and Copy button, and compares its
// boxes, lists, state and written files with known results. The sample image is opened first in
// most tests; a row is then clicked, and Copy saves that entry. The tests also follow what
// outlasts a command: the current folder moves to the one confirmed, and the Open and Save dialogs
// share a proposed name. Message boxes are recorded before they are answered. The strings here are
// the expected listing in row order, each 12 characters: the name padded to 8, a space, the
// extension padded to 3.
const QStringList kSampleList = {"A B      DAT", QString::fromLatin1("CAF\xC9     TXT"), "CHAIN    DAT", "LONGNAME TXT",
                                 "NOEXT       ", "PROG     BAS", "ZED      CMD"};

// Takes the rows in order with their padding, so comparing with kSampleList checks both the
// sorting and the columns.
QStringList Texts(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// encodeName gives the path in the file system's own encoding, which matters for names such as the
// one with an accented E.
Bytes Read(const QString& path) { return ReadFile(QFile::encodeName(path).toStdString()); }

class CommandsTest : public WindowTest {
 protected:
  QListWidget* List1() const { return Control<QListWidget>("List1"); }
  QString Text(const char* box) const { return Control<QLineEdit>(box)->text(); }
  // A position in kSampleList serves as the row in List1, which holds while the sample image is
  // the one listed. The text is read as Latin-1 to match the \xC9 entry; an unknown text gives -1.
  int Row(const char* latin1) const { return kSampleList.indexOf(QString::fromLatin1(latin1)); }

  // Opens the sample image from a folder of its own.
  QString OpenSample(bool newdos = false) {
    // The separate folder makes the change of current folder visible, since the image does not lie
    // directly in the fixture's folder.
    QDir(dir.path()).mkdir("images");
    const QString path = WriteImage("images/sample.dsk", SampleImage(newdos));
    OpenThroughDialog(path);
    return path;
  }
  // Presses the Copy button with `steps` answering what it shows.
  void PressCopy(std::vector<DialogScript::Step> steps) {
    // The click does not return until the dialogs it shows are closed, so it has to run as the
    // command with its answers already queued. An empty list of steps asserts that no dialog
    // appears.
    RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                   std::move(steps));
  }
};

TEST_F(CommandsTest, OpenThroughTheDialogListsTheImage) {
  QDir(dir.path()).mkdir("images");
  const QString path = WriteImage("images/sample.dsk", SampleImage());
  FileDialogSeen seen;
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {TypeAndConfirm(path, &seen)});

  EXPECT_EQ(seen.title, "Open");
  EXPECT_FALSE(seen.saving);
  EXPECT_EQ(seen.filterShown, "Dsk Files (*.dsk)");
  EXPECT_EQ(seen.nameBox, "");  // nothing held yet
  // canonicalPath resolves symbolic links, so two spellings of the same temporary folder compare
  // equal.
  EXPECT_EQ(QDir(seen.folder).canonicalPath(), QDir(dir.path()).canonicalPath());

  EXPECT_EQ(Text("TxtFilename"), path);
  EXPECT_EQ(Text("Txtfiletype"), "JV3");
  EXPECT_EQ(Texts(List1()), kSampleList);
  EXPECT_EQ(Texts(Control<QListWidget>("List2")), kSampleList);
  EXPECT_EQ(window->state().openflag, 1);
  // Confirming made the image's folder current.
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.filePath("images")).canonicalPath());
  EXPECT_EQ(window->dialogName(), "sample.dsk");
}

TEST_F(CommandsTest, OpenDialogListsDskFilesInEitherCase) {
  // Two of the four names end in .dsk when case is ignored, hence the 2 rows awaited below.
  for (const char* name : {"one.dsk", "TWO.DSK", "three.txt", "four"}) WriteImage(name, Bytes(4, 0));
  QStringList listed;
  auto look = [&listed](QWidget* w) {
    auto* view = w->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    // Qt's file system model fills in from a background thread, so the row count is polled for up
    // to 3 seconds instead of being read once.
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()), 2, 3000);
    for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
      listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
    // Escape ends the modal loop; without it the Open command would not return.
    QTest::keyClick(w, Qt::Key_Escape);
  };
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {look});
  // Ignoring case puts one.dsk before TWO.DSK; a plain sort would reverse them, as capitals come
  // before small letters.
  listed.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, (QStringList{"one.dsk", "TWO.DSK"}));
  EXPECT_EQ(window->state().openflag, 0);  // cancelled: nothing happened
}

TEST_F(CommandsTest, DroppingAFileOpensIt) {
  const QString path = WriteImage("dropped.dsk", SampleImage());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  RunWithDialogs(
      [&] {
        // The events are sent straight to the window, so no real drag is needed. The enter event
        // has to be accepted first, as a real drop follows just an accepted drag.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &drop);
        // Polling lets the event loop run, so the check also holds when the image is opened after
        // the drop event has returned.
        QTRY_COMPARE(List1()->count(), kSampleList.size());
      },
      {});
  EXPECT_EQ(Text("TxtFilename"), path);
  EXPECT_EQ(Texts(List1()), kSampleList);
  EXPECT_EQ(window->dialogName(), "dropped.dsk");

  // Two files at once are not taken.
  QMimeData two;
  // Both URLs name an image that opened a moment ago, so the refusal can rest on their number
  // alone.
  two.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &two, Qt::LeftButton, {});
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(CommandsTest, ClickingAnEntryShowsItsName) {
  OpenSample();
  // The first space of the listed text becomes the slash and the remaining spaces go. "NOEXT"
  // followed by blanks therefore ends in a bare slash, and "A B      DAT" turns into "A/BDAT",
  // split at the space inside the name.
  const struct {
    const char* listed;
    const char* shown;
  } cases[] = {
      {"PROG     BAS", "PROG/BAS"},      {"LONGNAME TXT", "LONGNAME/TXT"}, {"NOEXT       ", "NOEXT/"},
      {"A B      DAT", "A/BDAT"},        {"CAF\xC9     TXT", "CAF\xC9/TXT"}, {"ZED      CMD", "ZED/CMD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    ClickRow(Row(c.listed));
    EXPECT_EQ(Text("Text1"), QString::fromLatin1(c.shown));
    EXPECT_EQ(window->state().List1.ListIndex, Row(c.listed));
  }
  // A new Open empties it with the lists: it named an entry of the old listing.
  OpenThroughDialog(Text("TxtFilename"));
  EXPECT_EQ(Text("Text1"), "");
  EXPECT_EQ(window->state().List1.ListIndex, -1);
}

TEST_F(CommandsTest, CopyWritesEachEntryUnderItsOwnName) {
  OpenSample();
  QDir(dir.path()).mkdir("out");
  const QString out = dir.filePath("out");
  // Unlike Text1, the saved name splits at the extension column: "A B      DAT" gives "AB.DAT",
  // with the inner space dropped, and an entry without extension keeps its dot. The accented E is
  // one Latin-1 byte in the listing and the two UTF-8 bytes C3 89 here.
  const struct {
    const char* listed;
    const char* saved;
  } cases[] = {{"PROG     BAS", "PROG.BAS"},  {"NOEXT       ", "NOEXT."},       {"A B      DAT", "AB.DAT"},
               {"CHAIN    DAT", "CHAIN.DAT"}, {"CAF\xC9     TXT", "CAF\xC3\x89.TXT"}, {"ZED      CMD", "ZED.CMD"}};
  // True for the first copy alone, where the dialog starts in the image's folder; later ones start
  // in "out", confirmed the time before.
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    ClickRow(Row(c.listed));
    FileDialogSeen seen;
    const QString saved = QString::fromUtf8(c.saved);  // a file name, in the file system's encoding
    PressCopy({TypeAndConfirm(out + "/" + saved, &seen)});
    EXPECT_EQ(seen.title, "Save As");
    EXPECT_TRUE(seen.saving);
    EXPECT_FALSE(seen.confirmsOverwrite);  // SaveAsFile asks
    EXPECT_EQ(seen.filterShown, "All Files (*.)");
    EXPECT_EQ(seen.nameBox, saved);
    // The dialog starts in the current folder: the image's, then the one confirmed.
    EXPECT_EQ(QDir(seen.folder).canonicalPath(), QDir(first ? dir.filePath("images") : out).canonicalPath());
    EXPECT_EQ(Read(out + "/" + saved), SampleFile(c.listed));
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(out).canonicalPath());
    first = false;
  }
}

TEST_F(CommandsTest, CopyIgnoresANameTypedInTheSaveDialog) {
  OpenSample();
  ClickRow(Row("PROG     BAS"));
  QDir(dir.path()).mkdir("out");
  // The typed path decides the folder, "out", while the file name still comes from the selected
  // entry.
  PressCopy({TypeAndConfirm(dir.filePath("out/typed.bin"))});
  EXPECT_FALSE(QFile::exists(dir.filePath("out/typed.bin")));
  EXPECT_EQ(Read(dir.filePath("out/PROG.BAS")), SampleFile("PROG     BAS"));
  // The next Open proposes the name last used in the shared dialog.
  FileDialogSeen seen;
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {CancelDialog(&seen)});
  EXPECT_EQ(seen.nameBox, "typed.bin");
}

TEST_F(CommandsTest, NextOpenProposesTheSaveName) {
  OpenSample();
  ClickRow(Row("LONGNAME TXT"));
  PressCopy({CancelDialog()});  // cancelled: nothing written
  EXPECT_FALSE(QFile::exists(dir.filePath("images/LONGNAME.TXT")));
  FileDialogSeen seen;
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {CancelDialog(&seen)});
  // The name proposed for the cancelled save carries over to the Open dialog, but the filter is
  // Open's own again.
  EXPECT_EQ(seen.nameBox, "LONGNAME.TXT");
  EXPECT_EQ(seen.filterShown, "Dsk Files (*.dsk)");
}

TEST_F(CommandsTest, OverwriteQuestionAnsweredBothWays) {
  OpenSample();
  ClickRow(Row("PROG     BAS"));
  const QString target = dir.filePath("images/PROG.BAS");
  const Bytes before(5000, 0x55);  // longer than the new data
  WriteFile(QFile::encodeName(target).toStdString(), before);

  // Return takes the default, No: the file stays as it was.
  MessageSeen asked;
  // The question follows the file dialog because that dialog does not confirm overwriting itself,
  // so the steps must come in this order.
  PressCopy({TypeAndConfirm(target), PressReturn(&asked)});
  EXPECT_EQ(asked.text, "Overwrite existing file?");
  EXPECT_EQ(asked.title, "Vorlip");
  EXPECT_EQ(asked.icon, QMessageBox::Question);
  EXPECT_EQ(asked.buttons, int(QMessageBox::Yes | QMessageBox::No));
  EXPECT_EQ(asked.defaultButton, QMessageBox::No);
  EXPECT_EQ(Read(target), before);

  PressCopy({TypeAndConfirm(target), ClickButton(QMessageBox::Yes)});
  // Equality covers the length too: had the 5000 old bytes not been cut off, some of them would
  // trail the new data.
  EXPECT_EQ(Read(target), SampleFile("PROG     BAS"));
}

TEST_F(CommandsTest, SaveFailureShowsItsMessage) {
  OpenSample();
  ClickRow(Row("PROG     BAS"));
  // A read-only file where the file would go.
  QFile old(dir.filePath("images/PROG.BAS"));
  // The file must exist before Copy so that the overwrite question comes first; the failure
  // appears after Yes, which makes three steps in all.
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  MessageSeen failed;
  PressCopy({TypeAndConfirm(dir.filePath("images/PROG.BAS")), ClickButton(QMessageBox::Yes),
             PressReturn(&failed)});
  EXPECT_EQ(failed.text, "Error occurred while trying to close file, please retry.");
  EXPECT_EQ(failed.title, "Vorlip");
  EXPECT_EQ(failed.icon, QMessageBox::Warning);
  EXPECT_EQ(failed.buttons, int(QMessageBox::Ok));
  EXPECT_EQ(failed.defaultButton, QMessageBox::Ok);
  EXPECT_EQ(Read(dir.filePath("images/PROG.BAS")), (Bytes{'o', 'l', 'd'}));
  // Another entry saves normally afterwards.
  ClickRow(Row("ZED      CMD"));
  // Shows that a failed save leaves nothing behind that would block the next one.
  PressCopy({TypeAndConfirm(dir.filePath("images/ZED.CMD"))});
  EXPECT_EQ(Read(dir.filePath("images/ZED.CMD")), SampleFile("ZED      CMD"));
}

TEST_F(CommandsTest, CopyDoesNothingWithoutAnImageOrASelection) {
  // The first press has no image open, the second an image but no clicked row. Neither may show a
  // dialog, and the folder must still hold the one file put there, sample.dsk.
  PressCopy({});
  OpenSample();
  PressCopy({});
  EXPECT_TRUE(QDir(dir.filePath("images")).entryList(QDir::Files).size() == 1);
}

TEST_F(CommandsTest, ExitEndsAtOnceWithoutAQuestion) {
  OpenSample();
  // With no steps given, a question on leaving would count as unexpected and fail the test.
  RunWithDialogs([this] { MenuItem(4)->trigger(); }, {});
  EXPECT_EQ(exits, 1);
}

TEST_F(CommandsTest, OpenMessagesThroughTheCommand) {
  vorlip::testing::DmkOptions real;
  real.realDiskSignature = true;
  const QString realDisk = WriteImage("real.dsk", ToDmk(vorlip::testing::StandardDisk(vorlip::testing::DiskShape{}), real));
  const QString noHeader = WriteImage("noheader.dsk", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // Three ways for Open to fail: a path that does not exist, an image carrying the real-disk
  // signature, and 12 bytes that form no known header.
  const struct {
    QString path;
    Message expected;
    QMessageBox::Icon icon;
  } cases[] = {
      {dir.filePath("missing.dsk"), messages::OpenError(), QMessageBox::Warning},
      {realDisk, messages::RealDisk(), QMessageBox::NoIcon},
      {noHeader, messages::NoHeader(), QMessageBox::NoIcon},
  };
  // Fills the lists first, so that the count of 0 after the first failure proves that the old
  // listing was cleared. TxtFilename nevertheless shows the path that failed.
  OpenSample();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    MessageSeen seen;
    RunWithDialogs([this] { MenuItem(1)->trigger(); }, {TypeAndConfirm(c.path), PressReturn(&seen)});
    // The core's texts are Latin-1 with carriage returns as line breaks; the box shows them as
    // newlines, so the expected text is converted the same way.
    EXPECT_EQ(seen.text.toStdString(), QString::fromLatin1(c.expected.text.c_str()).replace('\r', '\n').toStdString());
    EXPECT_EQ(seen.title.toStdString(), c.expected.title);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, int(QMessageBox::Ok));
    EXPECT_EQ(Text("TxtFilename"), c.path);
    EXPECT_EQ(List1()->count(), 0);
  }
  // Trying to open a missing file must not create it.
  EXPECT_FALSE(QFile::exists(dir.filePath("missing.dsk")));
}

// Every message the core can show, as the window renders it.
TEST_F(CommandsTest, MessageBoxesCarryTextTitleIconButtonsAndDefault) {
  const Message all[] = {messages::OpenError(), messages::RealDisk(),       messages::NoHeader(),
                         messages::Jv3NotFound(), messages::CopyReadFailed(), messages::Overwrite(),
                         messages::SaveFailed(), Message{"untitled", "", Buttons::Ok, Icon::None, Answer::Ok}};
  for (const Message& m : all) {
    SCOPED_TRACE(m.text);
    MessageSeen seen;
    // Starts as Ok, so the Overwrite message, whose default is No, passes just when ShowMessage
    // really returns the answer.
    Answer answer = Answer::Ok;
    RunWithDialogs([&] { answer = window->ShowMessage(m); }, {PressReturn(&seen)});
    EXPECT_EQ(seen.text, QString::fromLatin1(m.text.c_str()).replace('\r', '\n'));
    // The last message in the array has an empty title, for which the window puts its own name.
    EXPECT_EQ(seen.title.toStdString(), m.title.empty() ? std::string("Vorlip") : m.title);
    const QMessageBox::Icon icon = m.icon == Icon::Warning    ? QMessageBox::Warning
                                   : m.icon == Icon::Question ? QMessageBox::Question
                                                              : QMessageBox::NoIcon;
    EXPECT_EQ(seen.icon, icon);
    EXPECT_EQ(seen.buttons, m.buttons == Buttons::YesNo ? int(QMessageBox::Yes | QMessageBox::No) : int(QMessageBox::Ok));
    EXPECT_EQ(seen.defaultButton, m.defaultButton == Answer::No    ? int(QMessageBox::No)
                                  : m.defaultButton == Answer::Yes ? int(QMessageBox::Yes)
                                                                   : int(QMessageBox::Ok));
    EXPECT_EQ(answer, m.defaultButton);  // Return chose the default
  }
}

}  // namespace
}  // namespace vorlip::ui::testing
