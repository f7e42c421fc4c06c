// The window as it is laid out: controls, menu, sizes, colours, fonts, focus.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/dialog_filter.h"
#include "ui/drawing_surface.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

// Holds the window to a form table kept in twips, 1440 to the inch, and the dialog filter helpers
// to their text. Px turns a table value into pixels at the given dpi, rounding to the nearest: at
// 96 dpi a pixel is 15 twips, so 495 gives 33. The window tests look controls up by object name in
// the fixture's window, then compare geometry, captions, colours, tab order and menu items with
// literals. The DialogFilter test at the end needs no window and calls the helpers directly.
int Px(int twips, int dpi) { return qRound(twips * dpi / 1440.0); }

class LayoutTest : public WindowTest {};

// Geometry is relative to the parent, so the check that each control hangs directly on the central
// widget is what makes the table's coordinates comparable.
TEST_F(LayoutTest, ControlsSitWhereTheTableSays) {
  struct Row {
    const char* name;
    const char* kind;
    int left, top, width, height;
  };
  const Row rows[] = {
      {"Label7", "QLabel", 120, 120, 495, 255},
      {"Txtfiletype", "QLineEdit", 600, 120, 495, 315},
      {"TxtFilename", "QLineEdit", 1200, 120, 9615, 315},
      {"Frame3", "QGroupBox", 720, 960, 2895, 6735},
      {"List1", "QListWidget", 960, 1440, 2415, 5940},
      {"Frame1", "QGroupBox", 3960, 2160, 4095, 2055},
      {"Text1", "QLineEdit", 4680, 2640, 2655, 375},
      {"Cmndcopytofolder", "QPushButton", 4680, 3480, 2655, 375},
      {"List2", "QListWidget", 10320, 960, 375, 270},
  };
  QWidget* client = window->centralWidget();
  // Horizontal and vertical dpi are kept apart, since the two may differ on a screen.
  const int dx = client->logicalDpiX(), dy = client->logicalDpiY();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* w = Control<QWidget>(r.name);
    // Stops here when a name is not found, because the next checks go through the pointer.
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inherits(r.kind));
    EXPECT_EQ(w->parentWidget(), client);
    // Each of the four values is rounded by itself. At 96 dpi Frame3 becomes (48, 64, 193, 449);
    // at 120 dpi Label7's height of 255 is 21.25 and becomes 21.
    EXPECT_EQ(w->geometry(), QRect(Px(r.left, dx), Px(r.top, dy), Px(r.width, dx), Px(r.height, dy)));
  }
  // The rules: Line1 3 pixels wide along the top edge, Line3 2 wide at 840.
  const struct {
    const char* name;
    int y, width;
  } lines[] = {{"Line1", 0, 3}, {"Line3", 840, 2}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.name);
    auto* w = Control<QWidget>(l.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), client);
    EXPECT_EQ(w->x(), 0);
    // Both end points belong to the line: at 96 dpi it covers pixels 0 to 720, which is 721 wide.
    EXPECT_EQ(w->width(), Px(10800, dx) + 1);
    // Thickness grows with the dpi but is cut, not rounded: 3 at 120 dpi is 3.75 and gives 3.
    EXPECT_EQ(w->height(), l.width * dy / 96);
    // The line is centred on its y. At 96 dpi Line3 covers rows 55 and 56 around 56, and Line1
    // starts at -1, its first row above the client's edge.
    EXPECT_EQ(w->y() + w->height() / 2, Px(l.y, dy));
  }
  // The frames lie behind what they surround.
  const QObjectList& order = client->children();
  // Qt stacks sibling widgets in child order, later ones on top, so a smaller index means further
  // behind.
  EXPECT_LT(order.indexOf(Control<QWidget>("Frame3")), order.indexOf(Control<QWidget>("List1")));
  EXPECT_LT(order.indexOf(Control<QWidget>("Frame1")), order.indexOf(Control<QWidget>("Text1")));
  EXPECT_LT(order.indexOf(Control<QWidget>("Frame1")), order.indexOf(Control<QWidget>("Cmndcopytofolder")));
}

TEST_F(LayoutTest, CaptionsColoursAndFonts) {
  EXPECT_EQ(Control<QLabel>("Label7")->text(), "Type");
  EXPECT_EQ(Control<QGroupBox>("Frame3")->title(), "Select File to Copy");
  EXPECT_EQ(Control<QGroupBox>("Frame1")->title(), "Copy File");
  EXPECT_EQ(Control<QPushButton>("Cmndcopytofolder")->text(), "Copy File to PC Folder");
  for (const char* name : {"Txtfiletype", "TxtFilename"})
    EXPECT_EQ(Control<QWidget>(name)->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0x80)) << name;
  for (const char* name : {"List1", "Text1"})
    EXPECT_EQ(Control<QWidget>(name)->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xC0)) << name;

  // The summary's font: Courier New 8.25 bold, or its metric twin.
  const QFont& font = window->surface()->DrawingFont();
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
  EXPECT_TRUE(font.bold());
  // QFont holds what was asked for; QFontInfo tells which font the system really matched.
  const QFontInfo used(font);
  EXPECT_TRUE(used.fixedPitch()) << used.family().toStdString();
  EXPECT_TRUE(used.family() == "Courier New" || used.family() == "Liberation Mono") << used.family().toStdString();
  // The lists line their 12-character texts up.
  EXPECT_TRUE(QFontInfo(Control<QWidget>("List1")->font()).fixedPitch());

  // The band under the summary stands out from the window behind it.
  EXPECT_NE(window->centralWidget()->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
}

TEST_F(LayoutTest, TitleIconSizeAndStart) {
  const QString title = window->windowTitle();
  for (const char* part : {"Vorlip", ".Dsk", "DMK", "JV", "Version 3"})
    EXPECT_TRUE(title.contains(QLatin1String(part))) << part << " in " << title.toStdString();
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_TRUE(window->windowIcon().availableSizes().contains(QSize(32, 32)));

  // 11640 x 7740 twips for the whole restored window, centred on the screen.
  const QSize whole(Px(11640, window->logicalDpiX()), Px(7740, window->logicalDpiY()));
  EXPECT_EQ(window->RestoredSize(), whole);
  const QRect frame = window->frameGeometry();
  EXPECT_EQ(frame.size(), whole);
  const QRect screen = window->screen()->geometry();
  // The two halves are taken separately, as integers. At 96 dpi the window is 776 x 516, so on a
  // 1920 x 1080 screen it starts at 960 - 388 = 572 and 540 - 258 = 282.
  EXPECT_EQ(frame.left(), screen.left() + screen.width() / 2 - whole.width() / 2);
  EXPECT_EQ(frame.top(), screen.top() + screen.height() / 2 - whole.height() / 2);

  // Comes after the size checks, since maximizing changes the frame they measure.
  window->ShowAtStart();
  EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(LayoutTest, FormLoadMakesTheProgramsFolderCurrent) {
  QDir::setCurrent(dir.path());
  // The fixture's window already exists by now, so a second one is built to see the current folder
  // move away from the temporary one.
  VorlipMain another;
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
}

TEST_F(LayoutTest, FocusMovesInTheGivenOrder) {
  // The first name is repeated at the end to check that Tab wraps round.
  const char* order[] = {"TxtFilename", "Txtfiletype", "List1", "Cmndcopytofolder", "List2", "Text1", "TxtFilename"};
  Control<QWidget>(order[0])->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), Control<QWidget>(order[0]));
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // A wrong stop ends the test, as each further Tab starts from wherever the focus is.
    ASSERT_EQ(QApplication::focusWidget(), Control<QWidget>(order[i])) << "after " << order[i - 1];
  }
}

TEST_F(LayoutTest, FileMenuItemsByIndex) {
  auto* menu = Control<QMenu>("mnuFile");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "    &File");
  EXPECT_TRUE(window->menuBar()->actions().contains(menu->menuAction()));
  const QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 3);
  // An item's data holds its menu index, which is not its position: index 2 is left out, so the
  // separator at position 1 carries 3.
  EXPECT_EQ(items[0]->data().toInt(), 1);
  EXPECT_EQ(items[0]->text(), "&Open...");
  EXPECT_EQ(items[1]->data().toInt(), 3);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->data().toInt(), 4);
  EXPECT_EQ(items[2]->text(), "E&xit");
  EXPECT_EQ(MenuItem(2), nullptr);
}

TEST(DialogFilter, ShowsTheDescriptionAndListsWhatThePatternMeansHere) {
  // Each pattern is listed in both cases, the given spelling first; *.* turns into a plain *,
  // which also takes names without a dot.
  EXPECT_EQ(QtNameFilters("Dsk Files (*.dsk)|*.dsk|"), QStringList{"Dsk Files (*.dsk) (*.dsk *.DSK)"});
  EXPECT_EQ(QtNameFilters("All Files (*.)|*.*|"), QStringList{"All Files (*.) (*)"});
  EXPECT_EQ(QtNameFilters("Images|*.dsk;*.DMK|Text|*.txt|"),
            (QStringList{"Images (*.dsk *.DSK *.DMK *.dmk)", "Text (*.txt *.TXT)"}));
  EXPECT_EQ(FilterPosition(2, 1), 0);  // index 2 of a single filter: that filter
  EXPECT_EQ(FilterPosition(1, 1), 0);
  // The index counts from 1 and the result from 0, held within the filters there are: 2 of 3 gives
  // 1, while 0 of 3 gives 0.
  EXPECT_EQ(FilterPosition(2, 3), 1);
  EXPECT_EQ(FilterPosition(0, 3), 0);
}

}  // namespace
}  // namespace vorlip::ui::testing
