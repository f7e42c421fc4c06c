#pragma once
// What the window tests share: a running VorlipMain in a temporary folder,
// images built in code, and a script that answers the modal dialogs the
// window shows while a command runs.
#include <gtest/gtest.h>

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/image_builders.h"
#include "ui/vorlip_main.h"

class QAction;
class QFileDialog;
class QListWidget;
class QLineEdit;
class QMessageBox;

namespace vorlip::ui::testing {

using vorlip::testing::Bytes;

// Answers the modal dialogs that appear, one step per dialog and in order.
// A step runs once its dialog is the active window (keys sent earlier are
// lost).  A dialog that no step expects is recorded and rejected; a dialog
// still open some seconds after its step is forced closed, so no test can
// hang in a modal loop.
class DialogScript {
 public:
  using Step = std::function<void(QWidget*)>;
  explicit DialogScript(std::vector<Step> steps);
  ~DialogScript();

  int answered() const { return answered_; }
  bool finished() const { return steps_.empty(); }
  const std::vector<QString>& unexpected() const { return unexpected_; }
  const std::vector<QString>& forcedClosed() const { return forcedClosed_; }

 private:
  void Poll();

  std::deque<Step> steps_;
  QTimer timer_;
  QPointer<QWidget> acted_;
  qint64 since_ = 0;
  int answered_ = 0;
  std::vector<QString> unexpected_;
  std::vector<QString> forcedClosed_;
};

// Steps for the file dialog: type `text` into its name box and confirm; or
// cancel it.  `seen`, when given, receives the dialog as it was shown.
struct FileDialogSeen {
  QString title;
  QString nameBox;
  QString folder;
  QString filterShown;
  bool saving = false;
  bool confirmsOverwrite = true;
};
DialogScript::Step TypeAndConfirm(const QString& text, FileDialogSeen* seen = nullptr);
DialogScript::Step CancelDialog(FileDialogSeen* seen = nullptr);

// Steps for a message box: record what it shows, then press Return (its
// default button) or click the named button.
struct MessageSeen {
  QString text, title;
  QString details;          // the informative text beneath the text
  int icon = -1;            // QMessageBox::Icon
  int buttons = 0;          // QMessageBox::StandardButtons
  int defaultButton = 0;    // QMessageBox::StandardButton
};
DialogScript::Step PressReturn(MessageSeen* seen = nullptr);
DialogScript::Step ClickButton(int standardButton, MessageSeen* seen = nullptr);

// Runs `command` (which shows dialogs) with `steps` answering them; fails the
// test when a dialog was not expected or a step was left over.
void RunWithDialogs(const std::function<void()>& command, std::vector<DialogScript::Step> steps);

// A disk laid out the ordinary way: 40 tracks, two sides, 18 double-density
// sectors a side, directory on track 17; every sector filled with a pattern
// naming it, the directory's entry sectors blank.
vorlip::testing::Disk TwoSidedDisk();
inline constexpr int kDirectoryStart = 17 * 36;        // first directory sector
inline constexpr int kFirstEntrySector = kDirectoryStart + 2;

// Two-sided image with a handful of entries (see ui_support.cpp); `newdos`
// adds the Newdos/80 marker.
Bytes SampleImage(bool newdos = false);
// What copying each sample entry must give.
Bytes SampleFile(const std::string& listText);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString Path(const QString& name) const;
  QString WriteImage(const QString& name, const Bytes& bytes) const;

  // Opens `path` through the File menu and the real dialog.
  void OpenThroughDialog(const QString& path);
  // Selects List1's row by clicking it.
  void ClickRow(int row);

  QAction* MenuItem(int index) const;
  template <class T>
  T* Control(const char* name) const {
    return window->findChild<T*>(QString::fromLatin1(name));
  }

  QTemporaryDir dir;
  std::unique_ptr<VorlipMain> window;
  int exits = 0;
};

}  // namespace vorlip::ui::testing
