#pragma once
// The program's one window.  It holds the state record, shows what the
// commands report through the Window interface, and starts the Open and
// Copy commands from the File menu and the Copy button.
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/state.h"
#include "state/window.h"

class QAction;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace vorlip::ui {

class DragOut;
class DrawingSurface;
class EntryViewer;
class FormScroller;
class RuleLine;
class StatusLine;

class VorlipMain : public QMainWindow, public Window {
  Q_OBJECT

 public:
  // `formAfterShow`: the controls are made by ShowAtStart, right after the
  // window has asked to be shown (what the program does; see ShowAtStart).
  explicit VorlipMain(QWidget* parent = nullptr, bool formAfterShow = false);
  ~VorlipMain() override;

  // Centred restored geometry, then maximised: how the program starts.
  void ShowAtStart();

  // Handlers, one per user action.
  void Form_Load();
  void mnuFileItem_Click(std::int16_t index);
  void Cmndcopytofolder_Click();
  void List1_Click();

  // Runs the Open command with `path` as the open dialog's answer: a file
  // dropped on the window, or the image named on the command line.
  void OpenGiven(const QString& path);

  // Beyond the form: the viewer of the selected entry (F3, a double-click
  // or the list's context menu open it), Copy All, Save as Text.
  void OpenViewer();
  void CloseViewer();
  bool ViewerShown() const;
  EntryViewer* viewer() const { return viewer_; }
  void CopyAll_Click();
  // Copy All into `folder` without asking for it.
  void CopyAllInto(const QString& folder);
  void SaveViewerText();
  // Disk -> Save As: how the copies are written (ui/save_form.h).
  int saveForm() const { return saveForm_; }
  void SetSaveForm(int form);
  StatusLine* statusLine() const { return status_; }
  FormScroller* scroller() const { return scroller_; }
  DragOut* dragOut() const { return dragOut_; }
  // The folder the next dialog starts in.
  QString DialogFolder() const;

  // A message box with the file and the reason as its details.
  Answer ShowMessageWithDetails(const Message& message, const QString& details);

  // What Exit does; the program ends by default.  Tests replace it.
  void SetExitHandler(std::function<void()> handler) { exit_ = std::move(handler); }

  State& state() { return state_; }
  DrawingSurface* surface() const { return surface_; }
  // The name the shared dialog holds between uses.
  const QString& dialogName() const { return dialogName_; }
  // The restored window's size, frame included, in pixels.
  QSize RestoredSize() const;

  // Window
  Answer ShowMessage(const Message& message) override;
  void SetText(TextBox box, const std::string& text) override;
  void ClearDrawing() override;
  void SetDrawColor(Rgb colour) override;
  void DrawRectangle(int x1, int y1, int x2, int y2, SystemColour fill) override;
  void SetDrawPosition(int x, int y) override;
  void PrintText(const std::string& text) override;
  void ShowLists(const SortedList& list1, const SortedList& list2) override;
  std::optional<std::string> ShowOpenDialog(const FileDialogSetup& setup) override;
  std::optional<std::string> ShowSaveDialog(const FileDialogSetup& setup) override;

 protected:
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildForm();
  void BuildControls();
  void BuildAdditions();
  void RunOpen();
  void RunCopy();
  void ShowHeld(const std::vector<Message>& held, const QString& details);
  void FollowSelection();
  void PlaceViewer();
  void RememberConfirmed(const QString& folder);
  QString ChooseFolder(const QString& title);
  void PlaceControls();
  void ApplyRestoredGeometry();
  void FollowFrame();
  bool NotRestored() const;
  QFileDialog* FileDialog();
  std::optional<std::string> RunFileDialog(const FileDialogSetup& setup, bool save);
  std::optional<std::string> Confirmed(const QString& path);
  QRect Pixels(int left, int top, int width, int height) const;

  State state_;
  std::function<void()> exit_;
  std::optional<QString> given_;
  QString dialogName_;
  QMargins appliedFrame_;
  QTimer frameTimer_;
  int frameChecks_ = 0;

  DrawingSurface* surface_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* openAction_ = nullptr;
  QAction* menuSeparator_ = nullptr;
  QAction* exitAction_ = nullptr;
  QLabel* typeLabel_ = nullptr;
  QLineEdit* typeBox_ = nullptr;
  QLineEdit* pathBox_ = nullptr;
  RuleLine* topRule_ = nullptr;
  RuleLine* pathRule_ = nullptr;
  QGroupBox* fileListFrame_ = nullptr;
  QListWidget* fileList_ = nullptr;
  QGroupBox* copyFrame_ = nullptr;
  QLineEdit* chosenNameBox_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QListWidget* entrySlotList_ = nullptr;
  QFileDialog* fileDialog_ = nullptr;

  StatusLine* status_ = nullptr;
  FormScroller* scroller_ = nullptr;
  DragOut* dragOut_ = nullptr;
  EntryViewer* viewer_ = nullptr;
  bool viewerOpen_ = true;
  // The record as the viewer reads it, copied once the lists change.
  std::unique_ptr<State> viewRecord_;
  QMenu* recentMenu_ = nullptr;
  QString startedIn_;
  QString programFolder_;
  bool confirmedOnce_ = false;
  bool formBuilt_ = false;
  int saveForm_ = 0;  // a SaveForm
  QList<QAction*> saveFormActions_;
  // The save dialog proposes this name instead of the command's, when set.
  std::optional<std::string> proposedSave_;
  // Set when the Type box was written during the running Open.
  bool typeWritten_ = false;
  // An image has been listed in this run: the viewer keeps its place.
  bool listedOnce_ = false;
  // The archive the open dialog returned gave no image: its path and why.
  std::optional<std::pair<std::string, std::string>> archiveFailure_;
  void ClearAfterFailedArchive();
};

// The title bar: the program's name, what it reads and its version.
QString WindowTitle();

}  // namespace vorlip::ui
