/*
 * Drives the main window in tests as a user would, with key presses and mouse clicks, and builds
 * the sample disk image the tests open. A command that shows a modal dialog blocks its caller, so
 * a DialogScript timer polls from inside the dialog's own event loop and hands each dialog to the
 * next scripted step. RunWithDialogs ties a command to its steps and afterwards checks that every
 * step was used and no dialog was left over. The sample entries serve both as the directory of the
 * image and as the expected contents of the copied files.
 */
#include "ui_support.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <map>

namespace vorlip::ui::testing {

using namespace vorlip::testing;

namespace {

constexpr int kPollMs = 10;
constexpr qint64 kStillOpenMs = 4000;     // a dialog its step did not close
// Counted from since_, which is the start of the script or the end of the previous dialog, not the
// moment the new dialog appears.
constexpr qint64 kActivationMs = 300;     // then ask for activation ourselves

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// Rejecting a dialog ends its exec(), so the blocked command returns as if the user had cancelled
// and the test can go on to report the failure.
void ForceClose(QWidget* w) {
  if (auto* dialog = qobject_cast<QDialog*>(w))
    dialog->done(QDialog::Rejected);
  else
    w->close();
}

QString Describe(QWidget* w) {
  QString text = w->windowTitle();
  if (auto* box = qobject_cast<QMessageBox*>(w)) text += QStringLiteral(": ") + box->text();
  return text;
}

}  // namespace

DialogScript::DialogScript(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {
  since_ = Now();
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start(kPollMs);
}

DialogScript::~DialogScript() { timer_.stop(); }

// Handles at most one dialog at a time: waits for the last one acted on to disappear, then for the
// next modal one to become active, and only then runs a step. since_ is reset at each of these
// changes, so both time limits measure the current wait.
void DialogScript::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (acted_) {
    if (acted_->isVisible()) {
      if (Now() - since_ > kStillOpenMs) {
        forcedClosed_.push_back(Describe(acted_));
        ForceClose(acted_);
      }
      return;
    }
    acted_ = nullptr;
    since_ = Now();
  }
  if (!modal) return;
  // Keys sent before the dialog is the active window could miss their target, so the step waits,
  // and after the delay activation is requested at every poll.
  if (QApplication::activeWindow() != modal) {
    if (Now() - since_ > kActivationMs) modal->activateWindow();
    return;
  }
  // A dialog nobody scripted is noted and closed; left open, it would block the command forever.
  if (steps_.empty()) {
    unexpected_.push_back(Describe(modal));
    ForceClose(modal);
    return;
  }
  Step step = steps_.front();
  steps_.pop_front();
  // Set before the step runs, so the time limit for closing counts from its start, and the next
  // poll waits for this dialog instead of spending another step on it.
  acted_ = modal;
  since_ = Now();
  ++answered_;
  step(modal);
}

namespace {

// The two child names are those of Qt's own file dialog widgets. A failed assertion leaves only
// this function, not the step that called it.
void Record(QWidget* w, FileDialogSeen* seen) {
  auto* dialog = qobject_cast<QFileDialog*>(w);
  ASSERT_NE(dialog, nullptr) << "expected the file dialog, got " << Describe(w).toStdString();
  if (!seen) return;
  seen->title = dialog->windowTitle();
  if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) seen->nameBox = name->text();
  seen->folder = dialog->directory().absolutePath();
  if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) seen->filterShown = types->currentText();
  seen->saving = dialog->acceptMode() == QFileDialog::AcceptSave;
  seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
}

void Record(QWidget* w, MessageSeen* seen) {
  auto* box = qobject_cast<QMessageBox*>(w);
  ASSERT_NE(box, nullptr) << "expected a message box, got " << Describe(w).toStdString();
  if (!seen) return;
  seen->text = box->text();
  seen->details = box->informativeText();
  seen->title = box->windowTitle();
  seen->icon = box->icon();
  seen->buttons = int(box->standardButtons());
  // 0 stands for a box without a default button.
  seen->defaultButton = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
}

}  // namespace

DialogScript::Step TypeAndConfirm(const QString& text, FileDialogSeen* seen) {
  return [text, seen](QWidget* w) {
    Record(w, seen);
    auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    // Selects the proposed name, so that the typed text replaces it instead of being added to it.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, text);
    // The completer's popup may take the first Return.
    for (int i = 0; i < 3 && w->isVisible(); ++i) {
      QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : name;
      QTest::keyClick(target, Qt::Key_Return);
    }
  };
}

DialogScript::Step CancelDialog(FileDialogSeen* seen) {
  return [seen](QWidget* w) {
    Record(w, seen);
    QTest::keyClick(w, Qt::Key_Escape);
  };
}

DialogScript::Step PressReturn(MessageSeen* seen) {
  return [seen](QWidget* w) {
    Record(w, seen);
    QTest::keyClick(w, Qt::Key_Return);
  };
}

DialogScript::Step ClickButton(int standardButton, MessageSeen* seen) {
  return [standardButton, seen](QWidget* w) {
    Record(w, seen);
    auto* box = qobject_cast<QMessageBox*>(w);
    // Record has already reported a wrong kind of window, but its assertion returns only from
    // Record, so the step must stop here by itself.
    if (!box) return;
    QAbstractButton* button = box->button(QMessageBox::StandardButton(standardButton));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  };
}

void RunWithDialogs(const std::function<void()>& command, std::vector<DialogScript::Step> steps) {
  // Taken before the move below empties the vector.
  const std::size_t expected = steps.size();
  DialogScript script(std::move(steps));
  command();
  // Let a dialog the command left behind show up before judging.
  QTest::qWait(20);
  EXPECT_EQ(std::size_t(script.answered()), expected) << "dialogs answered";
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(script.unexpected().empty()) << "unexpected dialog: " << script.unexpected().front().toStdString();
  EXPECT_TRUE(script.forcedClosed().empty()) << "dialog not closed by its step: "
                                            << script.forcedClosed().front().toStdString();
  // Nothing of a dialog stays on the screen, such as its completer's popup.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->windowType() == Qt::Popup) << "left open: " << w->metaObject()->className();
}

// ---------------------------------------------------------------------------
// Images

Disk TwoSidedDisk() {
  DiskShape shape;
  shape.tracks = 40;
  shape.sides = 2;
  shape.sectorsPerSide = 18;
  shape.doubleDensity = true;
  shape.dirTrack = 17;
  Disk disk = StandardDisk(shape);
  FillWithPatterns(disk);
  // Clears the pattern bytes from the entry sectors, where they would otherwise read as directory
  // entries.
  for (int L = kFirstEntrySector; L < kDirectoryStart + 18; ++L) disk.Data(L) = Bytes(256, 0);
  return disk;
}

namespace {

// The top three bits hold the first granule and the low five the number of granules less one:
// Extent(2, 1) is 0x40.
std::uint8_t Extent(int granule, int granules) { return std::uint8_t(granule << 5 | (granules - 1)); }

struct SampleEntry {
  int sector, slot;
  DirEntry entry;
  Bytes data;
};

// 18-sector sides: a cylinder is 36 sectors, a granule 6.
const std::vector<SampleEntry>& SampleEntries() {
  // The sectors follow from the extent pairs as cylinder * 36 + granule * 6. LONGNAME has cylinder
  // 2 and granule 1, so its data starts at 78, and its two sectors are 78 and 79.
  static const std::vector<SampleEntry> entries = {
      {kFirstEntrySector, 0, {0x10, "PROG", "BAS", 3, {1, Extent(0, 1), 0xFF}}, Patterns(36, 38)},
      {kFirstEntrySector, 1, {0x10, "LONGNAME", "TXT", 2, {2, Extent(1, 1), 0xFF}}, Patterns(78, 79)},
      {kFirstEntrySector, 2, {0x5F, "NOEXT", "", 1, {3, Extent(0, 1), 0xFF}}, Patterns(108, 108)},
      {kFirstEntrySector, 3, {0x10, "A B", "DAT", 1, {4, Extent(0, 1), 0xFF}}, Patterns(144, 144)},
      // A byte above 127 in the name: Latin-1 on the window.
      {kFirstEntrySector, 5, {0x10, "CAF\xC9", "TXT", 1, {8, Extent(0, 1), 0xFF}}, Patterns(288, 288)},
      // Continued in the extension entry in slot 7.
      {kFirstEntrySector, 4, {0x10, "CHAIN", "DAT", 8, {5, Extent(0, 1), 0xFE, 7 << 5}}, [] {
         // Six sectors from cylinder 5 fill the first granule; the other two of the eight come
         // from the extension entry, at 6 * 36 + 2 * 6 = 228.
         Bytes b = Patterns(180, 185), tail = Patterns(228, 229);
         b.insert(b.end(), tail.begin(), tail.end());
         return b;
       }()},
      {kFirstEntrySector, 7, {0x90, "", "", 0, {6, Extent(2, 1), 0xFF}}, {}},
      {kFirstEntrySector + 1, 0, {0x10, "ZED", "CMD", 1, {7, Extent(0, 1), 0xFF}}, Patterns(252, 252)},
  };
  return entries;
}

// Pads the name to 8 characters and the extension to 3, so each text is 12 long, as the rows of
// the window's list are.
std::string ListText(const DirEntry& e) { return (e.name + "        ").substr(0, 8) + " " + (e.ext + "   ").substr(0, 3); }

}  // namespace

Bytes SampleImage(bool newdos) {
  Disk disk = TwoSidedDisk();
  for (const SampleEntry& s : SampleEntries()) PutEntry(disk, s.sector, s.slot, s.entry);
  if (newdos) {
    disk.Data(2)[239] = 0xA5;
    disk.Data(2)[5] = 2;
  }
  return ToJv3(disk);
}

// The extension entry is passed over, since its sectors are already the tail of CHAIN's data. An
// unknown text records a failure and gives empty bytes.
Bytes SampleFile(const std::string& listText) {
  for (const SampleEntry& s : SampleEntries())
    if (s.entry.status != 0x90 && ListText(s.entry) == listText) return s.data;
  ADD_FAILURE() << "no sample entry " << listText;
  return {};
}

// ---------------------------------------------------------------------------
// Fixture

void WindowTest::SetUp() {
  ASSERT_TRUE(dir.isValid());
  // Each test starts with nothing remembered.
  QSettings(QStringLiteral("Vorlip"), QStringLiteral("Vorlip")).clear();
  // Built only after the settings are cleared, so that it cannot pick up anything an earlier test
  // left.
  window = std::make_unique<VorlipMain>();
  window->SetExitHandler([this] { ++exits; });
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  (void)QTest::qWaitForWindowActive(window.get(), 2000);
  // Form_Load made the program's folder current; the tests work in their own.
  QDir::setCurrent(dir.path());
}

void WindowTest::TearDown() {
  // The window goes first, while the test's folder is still current; then the current folder moves
  // out of it.
  window.reset();
  QDir::setCurrent(QDir::tempPath());
}

QString WindowTest::Path(const QString& name) const { return dir.filePath(name); }

QString WindowTest::WriteImage(const QString& name, const Bytes& bytes) const {
  const QString path = Path(name);
  WriteFile(QFile::encodeName(path).toStdString(), bytes);
  return path;
}

// Finds the item by the number stored in its data, not by its place in the menu; gives null when
// no item carries it.
QAction* WindowTest::MenuItem(int index) const {
  for (QAction* a : Control<QMenu>("mnuFile")->actions())
    if (a->data().toInt() == index) return a;
  return nullptr;
}

void WindowTest::OpenThroughDialog(const QString& path) {
  RunWithDialogs([this] { MenuItem(1)->trigger(); }, {TypeAndConfirm(path)});
}

void WindowTest::ClickRow(int row) {
  auto* list = Control<QListWidget>("List1");
  ASSERT_LT(row, list->count());
  QListWidgetItem* item = list->item(row);
  // visualItemRect is relative to the viewport, so a row scrolled out of view would be clicked
  // outside the visible area.
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

}  // namespace vorlip::ui::testing
