// The window opening images inside archives: one image opens directly, of
// several the one chosen opens, a cancelled choice opens nothing, and an
// archive without a disk image says so.
#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

#include "testkit/archive_builder.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::ArchiveKind;
using vorlip::testing::BuildArchive;
using vorlip::testing::CanBuildArchives;

// Opens archives written on the spot by BuildArchive, as the file dialog would hand them over, and
// checks what the window shows afterwards. The modal dialogs are answered by a list of steps in
// the order they appear: the file dialog comes first, then either the list of images or a message
// box. Results are read back from the window's boxes, List1 and state(). Without the means to
// write archives the tests skip themselves after the base set-up.
class ArchiveWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!CanBuildArchives()) GTEST_SKIP() << "the test build has no libarchive to write archives with";
  }
  QString Text(const char* box) const { return Control<QLineEdit>(box)->text(); }
  QStringList Listed() const {
    QStringList texts;
    auto* list = Control<QListWidget>("List1");
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
};

// Chooses `name` in the list of an archive's images.
DialogScript::Step Choose(const QString& name, QString* label = nullptr) {
  // The step runs later, while the dialog is up, so `label` must outlive the RunWithDialogs call.
  // A failed assertion leaves just this lambda, with the dialog still open for DialogScript to
  // close.
  return [name, label](QWidget* w) {
    auto* dialog = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
    if (label) *label = dialog->labelText();
    dialog->setTextValue(name);
    dialog->accept();
  };
}

DialogScript::Step Reject() {
  return [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); };
}

TEST_F(ArchiveWindowTest, AnArchiveOfOneImageOpensIt) {
  OpenThroughDialog(WriteImage("plain.dsk", SampleImage()));
  // The same image opened directly gives the reference listing, so the test need not spell it out.
  const QStringList plain = Listed();
  const QString path = WriteImage("one.zip", BuildArchive(ArchiveKind::Zip, {{"README", {'h', 'i'}},
                                                                             {"sample.dsk", SampleImage()}}));
  OpenThroughDialog(path);
  // The box joins archive path and member name with a slash, giving ".../one.zip/sample.dsk".
  EXPECT_EQ(Text("TxtFilename"), path + "/sample.dsk");
  EXPECT_EQ(Text("Txtfiletype"), "JV3");
  EXPECT_EQ(Listed(), plain);
}

TEST_F(ArchiveWindowTest, OfSeveralImagesTheChosenOneOpens) {
  const QString path = WriteImage("two.7z", BuildArchive(ArchiveKind::SevenZip, {{"plain.dsk", SampleImage()},
                                                                                 {"newdos.dsk", SampleImage(true)}}));
  QString label;
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {TypeAndConfirm(path), Choose("newdos.dsk", &label)});
  EXPECT_NE(label.indexOf("holds 2 disk images"), -1) << label.toStdString();
  EXPECT_EQ(Text("TxtFilename"), path + "/newdos.dsk");
  // Of the two images, just newdos.dsk carries the marker, so the flag tells which one was really
  // loaded.
  EXPECT_EQ(window->state().newdosflag, 1);
  EXPECT_GT(Listed().size(), 0);

  // A cancelled choice opens nothing: the image before stays.
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {TypeAndConfirm(path), Reject()});
  EXPECT_EQ(Text("TxtFilename"), path + "/newdos.dsk");
}

TEST_F(ArchiveWindowTest, AnArchiveWithoutADiskImageSaysSo) {
  const QString path = WriteImage("docs.zip", BuildArchive(ArchiveKind::Zip, {{"README", {'h', 'i'}}}));
  MessageSeen seen;
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {TypeAndConfirm(path), PressReturn(&seen)});
  EXPECT_NE(seen.text.indexOf("holds no disk image"), -1) << seen.text.toStdString();
  EXPECT_EQ(window->state().openflag, 0);
}

}  // namespace
}  // namespace vorlip::ui::testing
