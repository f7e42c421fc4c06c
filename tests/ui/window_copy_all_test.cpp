// Many files at once: Copy All through its folder dialog with the command
// line's collision names, its summary and Cancel; and the drag out of the
// list, which offers a copy of the entry as a file URL.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "ui/copy_all.h"
#include "ui/drag_out.h"
#include "ui/status_line.h"
#include "ui_support.h"

namespace vorlip::ui::testing {
namespace {

using vorlip::testing::Patterns;
using vorlip::testing::ReadFile;
using vorlip::testing::ToJv3;

Bytes Read(const QString& path) { return ReadFile(QFile::encodeName(path).toStdString()); }

// Two entries of one name (with different data), one that cannot be read
// and one other.
Bytes DiskWithTwins() {
  vorlip::testing::Disk disk = TwoSidedDisk();
  PutEntry(disk, kFirstEntrySector, 0, {0x10, "TWIN", "DAT", 1, {1, 0x00, 0xFF}});
  PutEntry(disk, kFirstEntrySector, 1, {0x10, "TWIN", "DAT", 1, {2, 0x00, 0xFF}});
  PutEntry(disk, kFirstEntrySector, 2, {0x10, "OTHER", "TXT", 1, {3, 0x00, 0xFF}});
  PutEntry(disk, kFirstEntrySector, 3, {0x10, "FAR", "DAT", 1, {70, 0x00, 0xFF}});
  return ToJv3(disk);
}

// Answers the folder dialog with `folder`.
DialogScript::Step ChooseFolder(const QString& folder) {
  return [folder](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->setDirectory(folder);
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clear();
    static_cast<QDialog*>(dialog)->accept();
  };
}

class CopyAllTest : public WindowTest {
 protected:
  void OpenTwins() {
    RunWithDialogs([this] { window->OpenGiven(WriteImage("twins.dsk", DiskWithTwins())); }, {});
  }
  QAction* CopyAllAction() const { return window->findChild<QAction*>(QStringLiteral("CopyAllFiles")); }
};

TEST_F(CopyAllTest, EveryEntryIntoOneFolderWithTheCommandLinesNames) {
  OpenTwins();
  QDir(dir.path()).mkdir("out");
  const QString out = Path("out");
  ASSERT_NE(CopyAllAction(), nullptr);
  MessageSeen summary;
  RunWithDialogs([this] { CopyAllAction()->trigger(); }, {ChooseFolder(out), PressReturn(&summary)});

  // Both twins are saved, the later one numbered as the command line numbers it.
  QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(written, (QStringList{"OTHER.TXT", "TWIN.DAT", "TWIN~2.DAT"}));
  const Bytes a = Read(out + "/TWIN.DAT"), b = Read(out + "/TWIN~2.DAT");
  const Bytes first = Patterns(36, 36), second = Patterns(72, 72);
  EXPECT_TRUE((a == first && b == second) || (a == second && b == first));
  EXPECT_EQ(Read(out + "/OTHER.TXT"), Patterns(108, 108));

  EXPECT_TRUE(summary.text.startsWith("3 copied, 1 failed: FAR/DAT: ")) << summary.text.toStdString();
  EXPECT_TRUE(summary.details.contains(QDir::toNativeSeparators(out)));
  EXPECT_TRUE(window->statusLine()->text().startsWith(summary.text));
  // The selection and the lists are as they were.
  EXPECT_EQ(window->state().List1.ListIndex, -1);

  // Again into the same folder: the files there are kept, none replaced.
  RunWithDialogs([this] { CopyAllAction()->trigger(); }, {ChooseFolder(out), PressReturn(&summary)});
  EXPECT_TRUE(summary.text.startsWith("0 copied, 3 kept (already in the folder), 1 failed"))
      << summary.text.toStdString();
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), written);
}

TEST_F(CopyAllTest, ACancelledRunStopsBetweenFiles) {
  OpenTwins();
  QDir(dir.path()).mkdir("out");
  const CopyAllReport report =
      vorlip::ui::CopyAllInto(window->state(), *window, Path("out"), SaveForm::AsOnDisk, [](int done, int) { return done < 2; });
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(report.copied + int(report.failures.size()), 2);
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files).size() + report.failures.size(), 2);
  EXPECT_TRUE(report.Summary().contains("2 not tried (cancelled)")) << report.Summary().toStdString();
}

TEST_F(CopyAllTest, TheDragOffersACopyAsAFileUrl) {
  OpenTwins();
  auto* list = Control<QListWidget>("List1");
  int other = -1, far = -1;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text() == "OTHER    TXT") other = i;
    if (list->item(i)->text() == "FAR      DAT") far = i;
  }
  ASSERT_GE(other, 0);
  std::unique_ptr<QMimeData> data = window->dragOut()->DragData(other);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->urls().size(), 1);
  const QUrl url = data->urls().first();
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_EQ(QFileInfo(url.toLocalFile()).fileName(), "OTHER.TXT");
  EXPECT_EQ(Read(url.toLocalFile()), Patterns(108, 108));
  // An entry that cannot be read offers nothing, and shows no message.
  RunWithDialogs([&] { EXPECT_EQ(window->dragOut()->DragData(far), nullptr); }, {});
}

}  // namespace
}  // namespace vorlip::ui::testing
