// The disk summary drawn on the window, checked on a grab of the window.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "ui/drawing_surface.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

// Window units: one twip across, 1.070896 twips down.
QPoint At(const QWidget* w, int x, int y) {
  return {qRound(x * w->logicalDpiX() / 1440.0), qRound(y * 1.070896 * w->logicalDpiY() / 1440.0)};
}

bool Reddish(QRgb p) { return qRed(p) > qGreen(p) + 60 && qRed(p) > qBlue(p) + 60; }
bool Dark(QRgb p) { return !Reddish(p) && qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; }

struct Ink {
  QRect band, dark, red;
  int darkCount = 0, redCount = 0;
};

// What lies in the header strip between the boxes and Line3.
Ink Look(const QImage& image, const QWidget* surface, QColor buttonFace) {
  Ink ink;
  const int top = qRound(435 * surface->logicalDpiY() / 1440.0) + 1;   // below the text boxes
  const int bottom = qRound(840 * surface->logicalDpiY() / 1440.0) - 3;  // above Line3
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const QRect dot(x, y, 1, 1);
      if (QColor(p) == buttonFace) ink.band |= dot;
      if (Dark(p)) {
        ink.dark |= dot;
        ++ink.darkCount;
      }
      if (Reddish(p)) {
        ink.red |= dot;
        ++ink.redCount;
      }
    }
  return ink;
}

class SummaryTest : public WindowTest {
 protected:
  QColor ButtonFace() const { return window->palette().color(QPalette::Active, QPalette::Button); }
  QImage Grab() const { return window->surface()->grab().toImage(); }

  // Checks the summary of a two-sided Newdos/80 image on `image`.
  void ExpectNewdosSummary(const QImage& image) {
    const QWidget* s = window->surface();
    const QFontMetrics metrics(window->surface()->DrawingFont(), s);
    const Ink ink = Look(image, s, ButtonFace());
    // The band: corners (1200, 500) and (8800, 680), in the button face colour.
    EXPECT_EQ(ink.band, QRect(At(s, 1200, 500), At(s, 8800, 680)));
    // The summary line in black from (1300, 500), inside the band.
    const QString line = QString::fromLatin1(window->state().Disktype.c_str());
    EXPECT_GT(ink.darkCount, 200);
    EXPECT_GE(ink.dark.left(), At(s, 1300, 500).x());
    EXPECT_LE(ink.dark.right(), At(s, 1300, 500).x() + metrics.horizontalAdvance(line));
    EXPECT_GE(ink.dark.top(), At(s, 1300, 500).y());
    EXPECT_LE(ink.dark.bottom(), At(s, 1300, 500).y() + metrics.height());
    EXPECT_TRUE(ink.band.contains(ink.dark));
    // "Newdos/80" in red 192/64/0 from (100, 450).
    EXPECT_GT(ink.redCount, 30);
    EXPECT_GE(ink.red.left(), At(s, 100, 450).x());
    EXPECT_LE(ink.red.right(), At(s, 100, 450).x() + metrics.horizontalAdvance(QStringLiteral("Newdos/80")));
    EXPECT_GE(ink.red.top(), At(s, 100, 450).y());
    EXPECT_LE(ink.red.bottom(), At(s, 100, 450).y() + metrics.height());
    bool exact = false;
    for (int y = ink.red.top(); y <= ink.red.bottom(); ++y)
      for (int x = ink.red.left(); x <= ink.red.right(); ++x) exact |= QColor(image.pixel(x, y)) == QColor(192, 64, 0);
    EXPECT_TRUE(exact) << "no pixel in the Newdos/80 red itself";
  }

  void OpenNewdosSample() {
    OpenThroughDialog(WriteImage("newdos.dsk", SampleImage(true)));
    ASSERT_EQ(window->state().newdosflag, 1);
    ASSERT_EQ(window->state().sides, 2);
  }
};

TEST_F(SummaryTest, TwoSidedNewdosSummaryWhereItBelongs) {
  OpenNewdosSample();
  EXPECT_EQ(window->state().Disktype, " 40 Track   D/Density  D/Sided  Sec/Cyl. = 36 ( 18 * 2)   Spg = 5");
  const auto& items = window->surface()->Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].text.toStdString(), window->state().Disktype);
  EXPECT_EQ(items[1].colour, QColor(Qt::black));
  EXPECT_EQ(items[2].text, "Newdos/80");
  EXPECT_EQ(items[2].colour, QColor(192, 64, 0));
  ExpectNewdosSummary(Grab());
}

TEST_F(SummaryTest, ClearedAtEachLoad) {
  OpenNewdosSample();
  // An image without the marker: the band and the line again, no red.
  OpenThroughDialog(WriteImage("plain.dsk", SampleImage(false)));
  Ink ink = Look(Grab(), window->surface(), ButtonFace());
  EXPECT_EQ(ink.redCount, 0);
  EXPECT_GT(ink.darkCount, 200);
  // A rejected image clears the drawing and prints nothing.
  RunWithDialogs([this] { MenuItem(1)->trigger(); },
                 {TypeAndConfirm(WriteImage("bad.dsk", Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), PressReturn()});
  ink = Look(Grab(), window->surface(), ButtonFace());
  EXPECT_TRUE(ink.band.isEmpty());
  EXPECT_EQ(ink.darkCount, 0);
  EXPECT_EQ(ink.redCount, 0);
}

TEST_F(SummaryTest, RepaintedAfterResizeAndRestore) {
  OpenNewdosSample();
  window->showMaximized();
  QTest::qWait(50);
  window->showNormal();
  window->resize(400, 300);
  QTest::qWait(50);
  window->resize(window->RestoredSize());
  QTest::qWait(50);
  ExpectNewdosSummary(Grab());
}

// On a real X server: what is on the screen after another window covered the
// summary and went away again.
TEST_F(SummaryTest, RepaintedOnScreenAfterBeingCovered) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs a real X server";
  OpenNewdosSample();
  QWidget cover;
  cover.setWindowFlag(Qt::FramelessWindowHint);
  cover.setGeometry(window->surface()->mapToGlobal(QPoint(0, 0)).x(), window->surface()->mapToGlobal(QPoint(0, 0)).y(),
                    700, 60);
  cover.setAutoFillBackground(true);
  cover.setPalette(QPalette(Qt::white));
  cover.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
  QTest::qWait(100);
  cover.hide();
  QTest::qWait(300);
  const QPoint origin = window->surface()->mapToGlobal(QPoint(0, 0));
  const QImage shot = window->screen()
                          ->grabWindow(0, origin.x(), origin.y(), window->surface()->width(), window->surface()->height())
                          .toImage();
  ExpectNewdosSummary(shot);
}

}  // namespace
}  // namespace vorlip::ui::testing
