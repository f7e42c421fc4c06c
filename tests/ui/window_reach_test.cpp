// The window at any size and for every user: scroll bars that reach the
// whole form, the open dialog's filters, where the dialogs start and what
// is remembered, shortcuts, help, and names for assistive tools.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include "testkit/demo_image_disk.h"
#include "ui/dialog_filter.h"
#include "ui/entry_viewer.h"
#include "ui/form_scroller.h"
#include "ui/help_dialog.h"
#include "ui/remembered.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

// Drives the whole window as a user would, with real key presses, scroll bars and modal dialogs,
// and checks that everything can be reached and that what was used last comes back. Most tests use
// the fixture's window and answer dialogs through RunWithDialogs, which fails on a dialog no step
// expects. Two tests build a second VorlipMain beside it, one to stand for the next run and one to
// compare its form with the fixture's. Remembered folders and images are shared by all windows of
// the process, so the order of opening and remembering matters within a test.
class ReachTest : public WindowTest {};

TEST_F(ReachTest, ScrollBarsReachEveryControlOfASmallWindow) {
  // An image must be open for the viewer to be shown, which the later checks on its place depend
  // on.
  window->OpenGiven(WriteImage("demo.dsk", vorlip::testing::BuildDemoDisk().image));
  QWidget* client = window->centralWidget();
  auto* copy = Control<QWidget>("Cmndcopytofolder");
  auto* list = Control<QWidget>("List1");
  // Sizes and place are taken before the window shrinks; they are the baseline for the scrolled
  // and the restored form.
  const QSize copySize = copy->size(), listSize = list->size();
  const QRect copyHome = copy->geometry();
  FormScroller* scroller = window->scroller();

  EXPECT_GT(window->minimumWidth(), 0);
  EXPECT_LE(window->minimumWidth(), 400);
  EXPECT_LE(window->minimumHeight(), 300);
  window->resize(window->minimumSize());
  // The bars appear only once the resize has been handled by the event loop, so this waits instead
  // of checking at once.
  QTRY_VERIFY(scroller->vertical()->isVisible());
  EXPECT_TRUE(scroller->horizontal()->isVisible());
  // Scrolled to the far corner, the list's foot and the Copy button lie in view.
  scroller->horizontal()->setValue(scroller->horizontal()->maximum());
  scroller->vertical()->setValue(scroller->vertical()->maximum());
  // The controls are children of the central widget and scrolling moves them, so their geometry is
  // compared directly with the visible area, which is the client area less the two bars.
  const QRect view(0, 0, client->width() - scroller->vertical()->width(),
                   client->height() - scroller->horizontal()->height());
  EXPECT_GE(view.bottom(), list->geometry().bottom()) << "the list's foot is out of reach";
  // Scrolling by the button's original top and left brings it to the view's corner. A scroll bar
  // clamps values beyond its maximum, so the button may also stop further in, which still counts
  // as in view.
  scroller->vertical()->setValue(copyHome.top());
  scroller->horizontal()->setValue(copyHome.left());
  EXPECT_TRUE(view.contains(copy->geometry())) << "the Copy button is out of reach";
  // Controls move with the view; none changes its size.
  EXPECT_EQ(copy->size(), copySize);
  EXPECT_EQ(list->size(), listSize);
  // The viewer, below the form in so narrow a window, is reached too.
  ASSERT_TRUE(window->ViewerShown());
  // The viewer may be larger than the small view, so it only has to overlap it, not fit inside.
  scroller->vertical()->setValue(scroller->vertical()->maximum());
  EXPECT_TRUE(view.intersects(window->viewer()->geometry()));

  // Large enough, no bars, and everything back at its place.
  window->resize(1200, 900);
  QTRY_VERIFY(!scroller->vertical()->isVisible());
  EXPECT_FALSE(scroller->horizontal()->isVisible());
  // Equal geometry also shows that the scroll offset has gone back to zero, since any remaining
  // offset would shift the button.
  EXPECT_EQ(copy->geometry(), copyHome);
  EXPECT_GE(window->viewer()->geometry().left(), Control<QWidget>("TxtFilename")->geometry().right());
  // A tall window takes it below the form, across the window's width.
  window->resize(900, 1200);
  // The window was 900 high before, so a central widget above 1000 can only come from the new
  // size. Waiting for it keeps the viewer checks from reading the old layout.
  QTRY_COMPARE(window->centralWidget()->height() > 1000, true);
  EXPECT_GE(window->viewer()->geometry().top(), Control<QWidget>("Frame3")->geometry().bottom());
  EXPECT_GT(window->viewer()->width(), Control<QWidget>("TxtFilename")->geometry().right());
}

TEST_F(ReachTest, OpenDialogOffersEveryImageKindFirst) {
  const QStringList filters = OpenDialogFilters(QtNameFilters("Dsk Files (*.dsk)|*.dsk|"));
  ASSERT_EQ(filters.size(), 3);
  EXPECT_TRUE(filters[0].startsWith("Disk Images (*.dsk *.dmk *.jv1 *.jv3 *.imd *.hfe *.img *.zip *.gz *.7z)"))
      << filters[0].toStdString();
  EXPECT_TRUE(filters[1].startsWith("Dsk Files (*.dsk)"));
  EXPECT_EQ(filters[2], "All Files (*)");
  // The image filter takes position 0, which moves the command's own filter to position 1.
  EXPECT_EQ(OwnFilterPosition(2, 1), 1);  // the command's index still names its own filter

  // Nine files, of which e.txt and f match no image kind, leave seven rows. The mixed-case endings
  // show that the filter ignores case, and four zero bytes suffice because only names are
  // filtered.
  for (const char* name : {"a.dsk", "b.DMK", "c.jv1", "d.JV3", "e.Imd", "g.img", "h.ZIP", "e.txt", "f"})
    WriteImage(name, Bytes(4, 0));
  QStringList listed, offered;
  auto look = [&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    offered = dialog->nameFilters();
    dialog->selectNameFilter(offered.first());
    auto* view = w->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    // The dialog's file model fills in the background, so the row count is polled for up to three
    // seconds. If it never reaches 7, the step returns before Escape is sent, and the script has
    // to force the dialog closed.
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()), 7, 3000);
    for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
      listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
    QTest::keyClick(w, Qt::Key_Escape);
  };
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {look});
  EXPECT_EQ(offered, filters);
  listed.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, (QStringList{"a.dsk", "b.DMK", "c.jv1", "d.JV3", "e.Imd", "g.img", "h.ZIP"}));
}

TEST(StartFolder, RememberedElseTheTerminalsElseHome) {
  QTemporaryDir a, b, home;
  // This folder is never created, so it stands for a remembered folder that has since been
  // deleted.
  const QString gone = a.path() + "/gone";
  const struct {
    QString remembered, startedIn;
    bool terminal;
    QString expected;
  } cases[] = {
      {a.path(), b.path(), true, a.path()}, {a.path(), b.path(), false, a.path()},
      {gone, b.path(), true, b.path()},     {"", b.path(), false, home.path()},
      {"", "/usr/bin", true, home.path()},  {"/usr/lib", b.path(), false, home.path()},
      {"/", "/", true, home.path()},
  };
  // A remembered folder wins if it exists and is no system folder. Otherwise the starting folder
  // counts only when started from a terminal, and again only if it is no system folder; home is
  // the last resort. So the missing folder with b and a terminal gives b, while /usr/lib with b
  // and no terminal gives home.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remembered.toStdString() + " | " + c.startedIn.toStdString());
    EXPECT_EQ(StartFolder(c.remembered, c.startedIn, c.terminal, home.path()), c.expected);
  }
  EXPECT_TRUE(IsSystemFolder("/usr/bin"));
  EXPECT_FALSE(IsSystemFolder(a.path()));
}

TEST_F(ReachTest, DialogsStartInTheFolderLastUsedAndImagesAreRemembered) {
  QDir(dir.path()).mkdir("images");
  const QString image = WriteImage("images/sample.dsk", SampleImage());
  OpenThroughDialog(image);
  EXPECT_EQ(LastFolder(), QFileInfo(image).absolutePath());
  EXPECT_EQ(RecentImages().value(0), QFileInfo(image).absoluteFilePath());

  // The next run starts there, though its current folder is the program's.
  VorlipMain next;
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(QDir(next.DialogFolder()).canonicalPath(), QDir(Path("images")).canonicalPath());
  FileDialogSeen seen;
  // Cancelling opens nothing, so the dialog is only asked where it starts.
  RunWithDialogs([&] { next.mnuFileItem_Click(1); }, {CancelDialog(&seen)});
  EXPECT_EQ(QDir(seen.folder).canonicalPath(), QDir(Path("images")).canonicalPath());

  // Eight images, newest first; the oldest goes.
  for (int i = 0; i < 9; ++i) RememberImage(QStringLiteral("/images/%1.dsk").arg(i));
  // The sample and then 0 to 8 make ten images, so the sample and 0 have dropped out and 8 down to
  // 1 remain. None of these numbered files needs to exist to be remembered.
  const QStringList recent = RecentImages();
  ASSERT_EQ(recent.size(), 8);
  EXPECT_EQ(recent.first(), "/images/8.dsk");
  EXPECT_EQ(recent.last(), "/images/1.dsk");
  // The menu opens them.
  auto* menu = window->findChild<QMenu*>(QStringLiteral("RecentImages"));
  ASSERT_NE(menu, nullptr);
  // Remembering the sample again puts it first, so the menu's first action must open a real file.
  RememberImage(QFileInfo(image).absoluteFilePath());
  // The menu is never popped up here, so the signal that precedes showing is sent by hand before
  // its actions are read.
  emit menu->aboutToShow();
  ASSERT_EQ(menu->actions().size(), 8);
  // The empty step list means that opening from the menu must not show a dialog.
  RunWithDialogs([&] { menu->actions().first()->trigger(); }, {});
  EXPECT_EQ(Control<QLineEdit>("TxtFilename")->text(), QFileInfo(image).absoluteFilePath());
}

TEST_F(ReachTest, ShortcutsAndHelp) {
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  // The exit is counted by the fixture and the window stays usable, which the rest of the test
  // relies on.
  EXPECT_EQ(exits, 1);
  FileDialogSeen seen;
  RunWithDialogs([this] { QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier); }, {CancelDialog(&seen)});
  EXPECT_EQ(seen.title, "Open");
  // Shortcuts reach the window while it is the active one.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  QString help, version;
  RunWithDialogs([this] { QTest::keyClick(window.get(), Qt::Key_F1); }, {[&](QWidget* w) {
                   // A missing widget leaves its string empty, so the checks after the dialog fail
                   // while the dialog itself is still closed.
                   if (auto* text = w->findChild<QTextBrowser*>(QStringLiteral("HelpText"))) help = text->toPlainText();
                   if (auto* label = w->findChild<QLabel*>(QStringLiteral("HelpVersion"))) version = label->text();
                   static_cast<QDialog*>(w)->reject();
                 }});
  EXPECT_TRUE(help.startsWith("Using the window")) << help.left(80).toStdString();
  // How to use the window, not how to build it.
  for (const char* part : {"File → Open", "Copy File to PC Folder", "status line", "Save Copies As", "viewer"})
    EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
  for (const char* part : {"script/", "build/", "cmake", "src/"})
    EXPECT_FALSE(UsageText().contains(QLatin1String(part))) << part;
  EXPECT_FALSE(UsageText().contains("![")) << "a picture the dialog cannot show";
  EXPECT_TRUE(version.contains("Version 3")) << version.toStdString();
}

TEST_F(ReachTest, EveryControlHasAnAccessibleNameAndTheViewerJoinsTheTabOrder) {
  window->OpenGiven(WriteImage("demo.dsk", vorlip::testing::BuildDemoDisk().image));
  ASSERT_TRUE(window->ViewerShown());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // Qt names its internal helper widgets with a qt_ prefix; those, hidden widgets and unnamed
    // ones are passed over. A new control is therefore covered only once it has an object name.
    if (!w->isVisibleTo(window.get()) || w->objectName().isEmpty() || w->objectName().startsWith("qt_")) continue;
    EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
  }
  // After the form's own order, the viewer's controls.
  ClickRow(0);
  Control<QWidget>("Text1")->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), Control<QWidget>("Text1"));
  const QWidget* order[] = {window->viewer()->content(),     window->viewer()->hexSwitch(),
                            window->viewer()->textSwitch(),  window->viewer()->saveButton(),
                            window->viewer()->closeButton(), Control<QWidget>("TxtFilename")};
  // Each Tab goes to whichever widget has the focus, so one wrong stop also upsets the following
  // ones. The last entry shows that the order wraps from the viewer back to the form's file name
  // box.
  for (const QWidget* next : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

// The program makes its form once the window has asked to be shown: the
// same form, at the same places, before anything is painted.
TEST_F(ReachTest, AFormMadeAfterTheShowIsTheSameForm) {
  VorlipMain later(nullptr, true);
  // With the second argument true the constructor leaves the form unmade; ShowAtStart has to
  // create it.
  EXPECT_EQ(later.findChild<QWidget*>(QStringLiteral("List1")), nullptr);
  later.ShowAtStart();
  for (const char* name :
       {"Label7", "Txtfiletype", "TxtFilename", "Frame3", "List1", "Frame1", "Text1", "Cmndcopytofolder", "List2"}) {
    SCOPED_TRACE(name);
    auto* made = later.findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(made, nullptr);
    // Geometry is relative to the parent, so the parent is checked before places are compared with
    // the fixture's window.
    EXPECT_EQ(made->parentWidget(), later.centralWidget());
    EXPECT_EQ(made->geometry(), Control<QWidget>(name)->geometry());
  }
  // Visibility is checked only after the window system has exposed the window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
  EXPECT_TRUE(later.centralWidget()->isVisible());
  EXPECT_TRUE(later.findChild<QWidget*>(QStringLiteral("Cmndcopytofolder"))->isVisible());
  EXPECT_EQ(later.findChild<QMenu*>(QStringLiteral("mnuFile"))->actions().size(), 3);
  EXPECT_TRUE(later.windowState() & Qt::WindowMaximized);
}

}  // namespace
}  // namespace vorlip::ui::testing
