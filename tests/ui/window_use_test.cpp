// The window in a person's hands, beside the form: copies saved as on the
// disk, at their exact size or as text; a viewer that takes the room the
// form leaves, with an edge the user moves; nothing of the last disk left
// after a failed open; its own drag not taken back; Recent Images of images
// that opened; help for users; the small box at the top right explained.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "image/container_names.h"
#include "testkit/archive_builder.h"
#include "testkit/demo_image_disk.h"
#include "ui/drag_out.h"
#include "ui/entry_viewer.h"
#include "ui/form_scroller.h"
#include "ui/remembered.h"
#include "ui/save_form.h"
#include "ui/status_line.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::BuildDemoDisk;
using vorlip::testing::ReadFile;

class UseTest : public WindowTest {
 protected:
  QString OpenDemo() {
    const QString path = WriteImage("demo.dsk", BuildDemoDisk().image);
    RunWithDialogs([&] { window->OpenGiven(path); }, {});
    EXPECT_GT(List1()->count(), 0);
    return path;
  }
  QListWidget* List1() const { return Control<QListWidget>("List1"); }
  QString Text(const char* box) const { return Control<QLineEdit>(box)->text(); }
  int Row(const QString& text) const {
    for (int i = 0; i < List1()->count(); ++i)
      if (List1()->item(i)->text() == text) return i;
    ADD_FAILURE() << "no row " << text.toStdString();
    return 0;
  }
  Bytes Read(const QString& path) const { return ReadFile(QFile::encodeName(path).toStdString()); }
  std::string ReadText(const QString& path) const {
    const Bytes b = Read(path);
    return std::string(b.begin(), b.end());
  }
  QAction* Choice(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }
  // Copies the entry at `text` through the Copy button into `folder`.
  void CopyInto(const QString& text, const QString& folder) {
    ClickRow(Row(text));
    RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); },
                   {TypeAndConfirm(folder + "/x")});
  }
};

TEST_F(UseTest, SaveCopiesAsOnTheDiskAtTheExactSizeOrAsText) {
  OpenDemo();
  // Three choices, one checked: as on the disk until another is chosen.
  for (const char* name : {"SaveAsOnDisk", "SaveExactSize", "SaveAsText"}) ASSERT_NE(Choice(name), nullptr) << name;
  EXPECT_TRUE(Choice("SaveAsOnDisk")->isChecked());
  const struct {
    const char* choice;
    const char* folder;
    std::size_t patternSize;  // PATTERN.BAS, a tokenised program of 111 bytes
    const char* notesName;    // the entry without an extension
    std::size_t notesSize;
  } cases[] = {
      {"SaveAsOnDisk", "disk", 256, "NOTES.", 256},
      {"SaveExactSize", "exact", 111, "NOTES", 66},
      {"SaveAsText", "text", 0, "NOTES", 66},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Choice(c.choice)->trigger();
    EXPECT_TRUE(Choice(c.choice)->isChecked());
    QDir(dir.path()).mkdir(c.folder);
    const QString folder = Path(c.folder);
    CopyInto("PATTERN  BAS", folder);
    CopyInto("NOTES       ", folder);
    const Bytes pattern = Read(folder + "/PATTERN.BAS");
    if (c.patternSize) {
      EXPECT_EQ(pattern.size(), c.patternSize);
    } else {
      EXPECT_EQ(std::string(pattern.begin(), pattern.end()).rfind("10 CLS\n20 REM DRAW A TRIANGLE OF STARS\n", 0), 0u);
    }
    EXPECT_EQ(Read(folder + "/" + c.notesName).size(), c.notesSize);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
  }
  // The text has LF line ends; the status line says how it was written.
  EXPECT_EQ(ReadText(Path("text/NOTES")), "Notes have no extension; the copy is named NOTES. with the point.\n");
  EXPECT_TRUE(window->statusLine()->text().endsWith("(as text)")) << window->statusLine()->text().toStdString();

  // Copy All and the drag out follow the choice.
  QDir(dir.path()).mkdir("all");
  RunWithDialogs([this] { window->CopyAllInto(Path("all")); }, {PressReturn()});
  EXPECT_TRUE(QFile::exists(Path("all/NOTES")));
  EXPECT_FALSE(QFile::exists(Path("all/NOTES.")));
  EXPECT_EQ(ReadText(Path("all/HELLO.BAS")), "10 CLS\n20 PRINT \"HELLO FROM THE VORLIP DEMO DISK\"\n30 GOTO 20\n");
  Choice("SaveExactSize")->trigger();
  std::unique_ptr<QMimeData> dragged = window->dragOut()->DragData(Row("LETTER   TXT"));
  ASSERT_NE(dragged, nullptr);
  EXPECT_EQ(Read(dragged->urls().first().toLocalFile()).size(), 178u);

  // The choice is remembered for the next run.
  VorlipMain next;
  EXPECT_EQ(next.saveForm(), static_cast<int>(SaveForm::ExactSize));
}

// The viewer takes the room the form leaves: below it with at least half
// the height in a small window, below and wide enough for whole hex rows at
// 1280 wide, beside it to the window's edge on a wide screen.
TEST_F(UseTest, TheViewerTakesTheRoomTheFormLeaves) {
  OpenDemo();
  ClickRow(Row("PATTERN  BAS"));
  EntryViewer* viewer = window->viewer();
  ASSERT_TRUE(window->ViewerShown());
  viewer->hexSwitch()->setChecked(true);
  QWidget* client = window->centralWidget();
  FormScroller* scroller = window->scroller();
  const struct {
    QSize window;
    bool beside;
  } cases[] = {{{780, 520}, false}, {{1280, 1024}, false}, {{2560, 1440}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window.width());
    window->resize(c.window);
    QTRY_COMPARE(window->size(), c.window);
    EXPECT_EQ(scroller->paneRight(), c.beside);
    const QRect pane = viewer->geometry();
    EXPECT_FALSE(pane.intersects(scroller->formArea()));
    if (c.beside) {
      EXPECT_GE(pane.left(), scroller->formSize().width());
      EXPECT_GE(pane.right(), client->width() - 10);
      EXPECT_GE(pane.height(), client->height() - 20);
    } else {
      EXPECT_GE(pane.height() + 14, client->height() / 2);
      EXPECT_GE(pane.bottom(), client->height() - 10);
      EXPECT_GE(pane.width(), client->width() - 20);
    }
    // Whole hex rows: nothing to scroll across.
    QTRY_COMPARE(viewer->content()->horizontalScrollBar()->maximum(), 0);
    // What the form cannot show it scrolls to.
    EXPECT_EQ(scroller->vertical()->isVisible(), scroller->formArea().height() < scroller->formSize().height());
  }

  // The edge moves the boundary, and the next window keeps it.
  window->resize(1280, 1024);
  QTRY_COMPARE(window->size(), QSize(1280, 1024));
  const int before = viewer->geometry().top();
  scroller->MoveEdge(QPoint(0, 200), true);
  EXPECT_EQ(scroller->formArea().height() + (scroller->horizontal()->isVisible() ? scroller->horizontal()->height() : 0),
            200);
  EXPECT_LT(viewer->geometry().top(), before);
  EXPECT_TRUE(scroller->vertical()->isVisible());
  ASSERT_NE(scroller->edge(), nullptr);
  EXPECT_FALSE(scroller->edge()->accessibleName().isEmpty());

  VorlipMain next;
  next.resize(1280, 1024);
  next.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
  QTRY_COMPARE(next.centralWidget()->size(), client->size());
  next.OpenGiven(Path("demo.dsk"));
  ASSERT_TRUE(next.ViewerShown());
  EXPECT_EQ(next.viewer()->geometry().top(), viewer->geometry().top());
}

// A file that is no image and an archive without one end alike: the path
// shown, nothing of the disk before, the viewer in its place and empty.
TEST_F(UseTest, AFailedOpenClearsWhatBelongedToTheDiskBefore) {
  // A file refused with a message (an image made for reaching real disks),
  // one whose analysis ends without a word, an archive without an image.
  const Bytes realDisk{0x00, 0x28, 0x00, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
  std::vector<std::pair<QString, int>> failures{{WriteImage("real.dsk", realDisk), 1},
                                                {WriteImage("notes.dsk", Bytes(40, 'x')), 0}};
  if (vorlip::testing::CanBuildArchives())
    failures.emplace_back(WriteImage("docs.zip", vorlip::testing::BuildArchive(vorlip::testing::ArchiveKind::Zip,
                                                                               {{"README", {'h', 'i'}}})),
                          1);
  for (const auto& [path, boxes] : failures) {
    SCOPED_TRACE(path.toStdString());
    OpenDemo();
    ClickRow(Row("PATTERN  BAS"));
    ASSERT_EQ(Text("Txtfiletype"), "JV3");
    RunWithDialogs([&] { window->OpenGiven(path); }, std::vector<DialogScript::Step>(boxes, PressReturn()));
    EXPECT_EQ(Text("TxtFilename"), path);
    EXPECT_EQ(Text("Txtfiletype"), "");
    EXPECT_EQ(Text("Text1"), "");
    EXPECT_EQ(List1()->count(), 0);
    EXPECT_EQ(window->state().List1.ListCount(), 0);
    EXPECT_EQ(Control<QListWidget>("List2")->count(), 0);
    ASSERT_TRUE(window->ViewerShown()) << "the viewer keeps its place";
    EXPECT_EQ(window->viewer()->nameLabel()->text(), "No files listed");
    EXPECT_TRUE(window->viewer()->content()->toPlainText().isEmpty());
    EXPECT_TRUE(window->statusLine()->text().contains(" not ")) << window->statusLine()->text().toStdString();
    // Nothing is copied from what is no longer there.
    RunWithDialogs([this] { QTest::mouseClick(Control<QPushButton>("Cmndcopytofolder"), Qt::LeftButton); }, {});
  }
}

TEST_F(UseTest, TheWindowsOwnDragIsNotTakenBackAsAnImage) {
  const QString path = OpenDemo();
  std::unique_ptr<QMimeData> own = window->dragOut()->DragData(Row("LETTER   TXT"));
  ASSERT_NE(own, nullptr);
  const QPoint at = window->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, own.get(), Qt::LeftButton, {});
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  // Even with its mark gone (a copy of the URL alone), a file of the drag's
  // own folder is not opened.
  QMimeData urlOnly;
  urlOnly.setUrls(own->urls());
  for (QMimeData* data : {own.get(), &urlOnly}) {
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(window.get(), &drop);
    RunWithDialogs([] { QTest::qWait(50); }, {});
    EXPECT_EQ(Text("TxtFilename"), path);
    EXPECT_EQ(Text("Txtfiletype"), "JV3");
  }
  // Another image dropped opens.
  const QString other = WriteImage("other.dsk", SampleImage());
  QMimeData image;
  image.setUrls({QUrl::fromLocalFile(other)});
  QDragEnterEvent enterImage(at, Qt::CopyAction, &image, Qt::LeftButton, {});
  QApplication::sendEvent(window.get(), &enterImage);
  EXPECT_TRUE(enterImage.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &image, Qt::LeftButton, {});
  QApplication::sendEvent(window.get(), &drop);
  RunWithDialogs([] { QTest::qWait(50); }, {});
  EXPECT_EQ(Text("TxtFilename"), other);
}

TEST_F(UseTest, RecentImagesKeepsTheImagesThatOpened) {
  const QString good = OpenDemo();
  const QString bad = WriteImage("bad.dsk", Bytes(40, 'x'));
  RunWithDialogs([&] { window->OpenGiven(bad); }, {});
  EXPECT_EQ(RecentImages(), QStringList{QFileInfo(good).absoluteFilePath()});
  // An image that no longer opens leaves the list when tried again.
  WriteImage("demo.dsk", Bytes(40, 'x'));
  auto* menu = window->findChild<QMenu*>(QStringLiteral("RecentImages"));
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 1);
  RunWithDialogs([&] { menu->actions().first()->trigger(); }, {});
  EXPECT_TRUE(RecentImages().isEmpty());
  // The File menu keeps the form's own three items.
  EXPECT_EQ(Control<QMenu>("mnuFile")->actions().size(), 3);
}

TEST_F(UseTest, TitleNamesEveryKindAndTheSmallBoxSaysWhatItHolds) {
  for (const char* kind : kContainerNames) {
    QString titled = QString::fromLatin1(kind);
    for (int i = 0; i < titled.size(); ++i)
      if (i == 0 || titled[i - 1] == ' ') titled[i] = titled[i].toUpper();
    EXPECT_TRUE(window->windowTitle().contains(titled)) << kind << " in " << window->windowTitle().toStdString();
  }
  auto* box = Control<QListWidget>("List2");
  EXPECT_TRUE(box->toolTip().contains("files")) << box->toolTip().toStdString();
  EXPECT_TRUE(box->toolTip().contains("directory")) << box->toolTip().toStdString();
  EXPECT_FALSE(box->accessibleName().isEmpty());
}

}  // namespace
}  // namespace vorlip::ui::testing
