// What the window offers beyond its form, wired to the form: the status
// line and the details of message boxes, the viewer pane, Copy All and the
// drag out of the list, the scroll bars, the remembered folder and images,
// shortcuts and help.  Each of these does its work in a file of its own.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include "commands/commands.h"
#include "commands/file_writer.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "state/file_path.h"
#include "state/messages.h"
#include "ui/copy_all.h"
#include "ui/drag_out.h"
#include "ui/drawing_surface.h"
#include "ui/entry_content.h"
#include "ui/entry_viewer.h"
#include "ui/form_scroller.h"
#include "ui/help_dialog.h"
#include "ui/record_copy.h"
#include "ui/save_form.h"
#include "ui/relay_window.h"
#include "ui/remembered.h"
#include "ui/status_line.h"
#include "ui/vorlip_main.h"

namespace vorlip::ui {

namespace {

// Paths are held as bytes in the file system's encoding, so they go through Qt's file name
// decoding; entry names go through Latin1 instead, which turns each byte into exactly one
// character.
QString Local(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

void VorlipMain::BuildAdditions() {
  // Names for assistive tools: each control's caption, or its role.
  const struct {
    const char* object;
    const char* name;
  } names[] = {{"Label7", "Type"},
               {"Txtfiletype", "Type of the image's container"},
               {"TxtFilename", "Path of the image"},
               {"Line1", "Rule"},
               {"Line3", "Rule"},
               {"Frame3", "Select File to Copy"},
               {"List1", "Select File to Copy"},
               {"Frame1", "Copy File"},
               {"Text1", "Name of the selected file"},
               {"Cmndcopytofolder", "Copy File to PC Folder"},
               {"List2", "The files again, with their places in the directory"}};
  for (const auto& n : names)
    if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(n.object)))
      w->setAccessibleName(QString::fromLatin1(n.name));
  surface_->setAccessibleName(QStringLiteral("Disk summary"));
  // The small box at the top right shows the same texts as the file list,
  // in the same order; each keeps its entry's number within its directory
  // sector, which the Copy command reads.
  entrySlotList_->setToolTip(QStringLiteral(
      "The files again, in the list's order, each holding its entry's number (0 to 7) within its directory "
      "sector: the Copy command finds the file's entry by it"));
  menuBar()->setAccessibleName(QStringLiteral("Menu bar"));

  openAction_->setShortcut(QKeySequence::Open);
  exitAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  // Further commands sit in menus of their own beside File.
  QMenu* disk = menuBar()->addMenu(QStringLiteral("&Disk"));
  disk->setObjectName(QStringLiteral("mnuDisk"));
  QAction* copyAll =
      disk->addAction(QStringLiteral("Copy &All Files to PC Folder..."), this, &VorlipMain::CopyAll_Click);
  copyAll->setObjectName(QStringLiteral("CopyAllFiles"));
  QAction* view = disk->addAction(QStringLiteral("&View File"), this, &VorlipMain::OpenViewer);
  view->setObjectName(QStringLiteral("ViewFile"));
  view->setShortcut(Qt::Key_F3);
  // How the copies are written: one of three, remembered.
  QMenu* saveAs = disk->addMenu(QStringLiteral("&Save Copies As"));
  saveAs->setObjectName(QStringLiteral("SaveCopiesAs"));
  auto* forms = new QActionGroup(saveAs);
  const struct {
    SaveForm form;
    const char* caption;
    const char* name;
  } choices[] = {{SaveForm::AsOnDisk, "As on the &Disk (whole sectors)", "SaveAsOnDisk"},
                 {SaveForm::ExactSize, "&Exact Size", "SaveExactSize"},
                 {SaveForm::AsText, "As &Text (BASIC as its listing, text with LF line ends)", "SaveAsText"}};
  for (const auto& c : choices) {
    QAction* a = saveAs->addAction(QString::fromLatin1(c.caption));
    a->setObjectName(QString::fromLatin1(c.name));
    a->setCheckable(true);
    a->setData(static_cast<int>(c.form));
    forms->addAction(a);
    connect(a, &QAction::triggered, this, [this, form = c.form] { SetSaveForm(static_cast<int>(form)); });
    saveFormActions_ << a;
  }
  saveForm_ = static_cast<int>(RememberedSaveForm());
  for (QAction* a : saveFormActions_) a->setChecked(a->data().toInt() == saveForm_);
  recentMenu_ = disk->addMenu(QStringLiteral("&Recent Images"));
  recentMenu_->setObjectName(QStringLiteral("RecentImages"));
  connect(recentMenu_, &QMenu::aboutToShow, this, [this] {
    recentMenu_->clear();
    const QStringList recent = RecentImages();
    for (int i = 0; i < recent.size(); ++i) {
      const QString path = recent[i];
      recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(Native(path)), this,
                             [this, path] { OpenGiven(path); });
    }
    if (recent.isEmpty()) recentMenu_->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
  });
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  QAction* usage = help->addAction(QStringLiteral("&Usage and Version..."), this, [this] { ShowHelp(this); });
  usage->setObjectName(QStringLiteral("HelpUsage"));
  usage->setShortcut(Qt::Key_F1);

  // The list's own menu, and a double-click opens the viewer.
  fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(fileList_, &QListWidget::customContextMenuRequested, this, [this, view, copyAll](const QPoint& at) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("List1Menu"));
    menu.addAction(view);
    menu.addAction(QStringLiteral("Copy File to PC Folder"), this, &VorlipMain::Cmndcopytofolder_Click)
        ->setEnabled(fileList_->currentRow() >= 0);
    menu.addAction(copyAll);
    menu.exec(fileList_->viewport()->mapToGlobal(at));
  });
  connect(fileList_, &QListWidget::itemDoubleClicked, this, [this] { OpenViewer(); });

  dragOut_ = new DragOut(fileList_, [this](int row, const QString& folder) {
    const EntryCopy copy = CopyEntryInto(state_, *this, row, folder, SaveForm(saveForm_));
    return copy.result.outcome == CopyOutcome::Saved ? Local(copy.result.path) : QString();
  });

  status_ = new StatusLine(this);
  statusBar()->addWidget(status_, 1);
  statusBar()->setSizeGripEnabled(true);

  std::vector<QWidget*> form;
  for (const auto& n : names)
    if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(n.object))) form.push_back(w);
  scroller_ = new FormScroller(surface_, form);
  setMinimumSize(320, 240);
}

// After a confirmed choice the process's current folder is the answer, because ChooseFolder and
// SaveViewerText move it there. The flag is needed for the case where the folder chosen is the
// program's own, which the path test alone would take for an untouched start.
QString VorlipMain::DialogFolder() const {
  // Until a dialog is confirmed in this run, the current folder is the
  // program's own: start where the images are instead.
  if (!confirmedOnce_ && QDir::currentPath() == programFolder_)
    return StartFolder(LastFolder(), startedIn_, StartedFromTerminal(), QDir::homePath());
  return QDir::currentPath();
}

void VorlipMain::SetSaveForm(int form) {
  saveForm_ = form;
  for (QAction* a : saveFormActions_) a->setChecked(a->data().toInt() == form);
  RememberSaveForm(SaveForm(form));
}

void VorlipMain::RememberConfirmed(const QString& folder) {
  confirmedOnce_ = true;
  RememberFolder(folder);
}

void VorlipMain::ShowHeld(const std::vector<Message>& held, const QString& details) {
  for (const Message& m : held) ShowMessageWithDetails(m, details);
}

void VorlipMain::RunOpen() {
  RelayWindow relay(*this);
  typeWritten_ = false;
  archiveFailure_.reset();
  const std::optional<QString> given = given_;
  const OpenResult result = OpenCommand(state_, relay);
  if (result.outcome == OpenOutcome::Cancelled) {
    // An archive that gave no image ends as a file that is no image does.
    if (archiveFailure_) {
      ClearAfterFailedArchive();
      if (given) ForgetImage(QFileInfo(*given).absoluteFilePath());
    }
    return;
  }
  const QString image = Local(state_.Filename);
  const bool listed = state_.List1.ListCount() > 0;
  // What the Type box said belonged to the image before, and so did the
  // entry numbers of a list the Open emptied (nothing reads them then).
  if (!typeWritten_) typeBox_->clear();
  if (!listed && state_.List2.ListCount() > 0) {
    state_.List2.Clear();
    ShowLists(state_.List1, state_.List2);
  }
  status_->Say(OpenedText(state_, result, relay.Held()));
  const QString reason = OpenReasonText(state_, result, relay.Held());
  ShowHeld(relay.Held(),
           QStringLiteral("File: %1\nReason: %2").arg(Native(image), reason.isEmpty() ? QStringLiteral("-") : reason));
  // An image inside an archive is reopened through its archive.  Recent
  // Images keeps the images that opened; one that no longer does leaves it.
  const QString opened = state_.archivedFrom.empty() ? image : Local(state_.archivedFrom);
  if (listed && QFileInfo(opened).isFile())
    RememberImage(QFileInfo(opened).absoluteFilePath());
  else if (!listed)
    ForgetImage(QFileInfo(given ? *given : opened).absoluteFilePath());
}

void VorlipMain::ClearAfterFailedArchive() {
  const auto [path, why] = *archiveFailure_;
  archiveFailure_.reset();
  // As the Open command leaves a file that is no disk image: its path shown,
  // nothing of the image before.
  state_ = State();
  state_.Filename = path;
  SetText(TextBox::TxtFilename, path);
  typeBox_->clear();
  SetText(TextBox::Text1, "");
  ClearDrawing();
  ShowLists(state_.List1, state_.List2);
  status_->Say(QStringLiteral("%1: not opened: %2")
                   .arg(QFileInfo(Local(path)).fileName(), QString::fromStdString(why)));
}

void VorlipMain::RunCopy() {
  const int row = state_.List1.ListIndex;
  const QString entry =
      row >= 0 && row < state_.List1.ListCount() ? Latin1(ShownName(state_.List1.Text(row))) : QString();
  const SaveForm form = SaveForm(saveForm_);
  // One copy and what it says; `salvage`: the sectors not on the image filled.
  const auto copy = [this, row, &entry, form](bool salvage) {
    RelayWindow relay(*this);
    relay.AskWith([this, &relay](const Message& m) {
      const QString target =
          QDir(QFileInfo(Local(relay.SavePath())).absolutePath()).filePath(Local(SafeFileName(state_.Copyfilename)));
      return ShowMessageWithDetails(m, QStringLiteral("File: %1").arg(Native(target)));
    });
    // As on the disk, the Copy command as it always was; the readable forms pass their
    // options and the entry's name without a trailing point.
    CopyResult result;
    if (form == SaveForm::AsOnDisk && !salvage) {
      result = CopyCommand(state_, relay);
    } else {
      CopyOptions options;
      options.salvage = salvage;
      if (form != SaveForm::AsOnDisk) {
        ApplySaveForm(form, options);
        if (row >= 0 && row < state_.List1.ListCount())
          if (std::optional<EntryFacts> facts =
                  ListedEntryFacts(state_, state_.List1.ItemData(row), state_.List2.ItemData(row)))
            options.saveName = proposedSave_ = SaveNameFor(form, SafeFileName(facts->fileName));
      }
      result = CopyCommand(state_, relay, options);
      proposedSave_.reset();
    }
    if (result.outcome == CopyOutcome::NothingToDo && relay.Held().empty()) return result;
    status_->Say(CopiedText(result, entry) +
                 (result.outcome == CopyOutcome::Saved ? QString::fromLatin1(SaveFormNote(form)) : QString()));
    const QString file = result.path.empty() ? entry + QStringLiteral(" in ") + Native(Local(state_.imagepath))
                                             : Native(Local(result.path));
    ShowHeld(relay.Held(), QStringLiteral("File: %1\nReason: %2").arg(file, CopyReasonText(result)));
    return result;
  };
  const CopyResult result = copy(false);
  // A file some of whose sectors are not on the image: what can be read may
  // still be saved, those sectors filled.
  const FailureKind why = result.failureKind;
  if (result.outcome != CopyOutcome::ReadFailed ||
      (why != FailureKind::SectorMissing && why != FailureKind::NoDataMark && why != FailureKind::SectorBeyondDisk))
    return;
  QMessageBox ask(this);
  ask.setObjectName(QStringLiteral("SaveWhatCanBeRead"));
  ask.setWindowTitle(QString::fromLatin1(kProgramName));
  ask.setIcon(QMessageBox::Question);
  ask.setText(QStringLiteral("Some sectors of %1 are not on the disk image.").arg(entry));
  ask.setInformativeText(QStringLiteral("Save what can be read, each missing sector filled with E5 bytes?"));
  QPushButton* save = ask.addButton(QStringLiteral("Save what can be read"), QMessageBox::AcceptRole);
  ask.addButton(QMessageBox::Cancel);
  ask.setDefaultButton(save);
  ask.exec();
  if (ask.clickedButton() == save) copy(true);
}

// Returns an empty string when the dialog is cancelled, which callers must test before using the
// folder. On success it also moves the process's current folder, where the next dialog will start.
QString VorlipMain::ChooseFolder(const QString& title) {
  QFileDialog dialog(this, title);
  dialog.setObjectName(QStringLiteral("FolderDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDirectory(DialogFolder());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString folder = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
  QDir::setCurrent(folder);
  RememberConfirmed(folder);
  return folder;
}

void VorlipMain::CopyAll_Click() {
  if (state_.openflag == 0 || state_.List1.ListCount() == 0) {
    status_->Say(QStringLiteral("No files to copy: open an image first"));
    return;
  }
  const QString folder = ChooseFolder(QStringLiteral("Copy All Files to PC Folder"));
  if (!folder.isEmpty()) CopyAllInto(folder);
}

void VorlipMain::CopyAllInto(const QString& folder) {
  const CopyAllReport report = CopyAllWithProgress(state_, *this, folder, SaveForm(saveForm_), this);
  const QString summary = report.Summary();
  status_->Say(summary + QStringLiteral(" (into %1)").arg(Native(folder)));
  QMessageBox box(this);
  box.setObjectName(QStringLiteral("CopyAllSummary"));
  box.setWindowTitle(QString::fromLatin1(kProgramName));
  box.setTextFormat(Qt::PlainText);
  box.setText(summary);
  box.setInformativeText(QStringLiteral("Folder: %1").arg(Native(folder)));
  box.setIcon(report.failures.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
  box.exec();
}

// isHidden is used rather than isVisible because it reports the pane's own state: it is already
// false for a shown pane whose window is not yet on screen.
bool VorlipMain::ViewerShown() const { return viewer_ && !viewer_->isHidden(); }

// The order matters: FollowSelection does nothing while the pane is hidden, so PlaceViewer has to
// show it first.
void VorlipMain::OpenViewer() {
  viewerOpen_ = true;
  PlaceViewer();
  FollowSelection();
}

void VorlipMain::CloseViewer() {
  viewerOpen_ = false;
  PlaceViewer();
}

void VorlipMain::PlaceViewer() {
  // Shown while it is open, once an image has been listed: it keeps its
  // place (empty) after a failed open.  Made when first shown.
  if (fileList_->count() > 0) listedOnce_ = true;
  const bool show = viewerOpen_ && listedOnce_;
  if (show && !viewer_) {
    viewer_ = new EntryViewer(surface_);
    connect(viewer_, &EntryViewer::closeAsked, this, &VorlipMain::CloseViewer);
    connect(viewer_, &EntryViewer::saveAsTextAsked, this, &VorlipMain::SaveViewerText);
    setTabOrder(chosenNameBox_, viewer_->content());
    setTabOrder(viewer_->content(), viewer_->hexSwitch());
    setTabOrder(viewer_->hexSwitch(), viewer_->textSwitch());
    setTabOrder(viewer_->textSwitch(), viewer_->saveButton());
    setTabOrder(viewer_->saveButton(), viewer_->closeButton());
  }
  if (!viewer_) return;
  if (viewer_->isHidden() == show) viewer_->setVisible(show);
  scroller_->SetPane(show ? viewer_ : nullptr, viewer_->WidthForWholeRows());
}

void VorlipMain::FollowSelection() {
  if (!ViewerShown()) return;
  const int row = fileList_->currentRow();
  if (row < 0 || row >= state_.List1.ListCount()) {
    viewer_->ShowNothing(state_.List1.ListCount() == 0);
    return;
  }
  if (!viewRecord_) viewRecord_ = std::make_unique<State>(CopyOfRecord(state_));
  viewer_->Show(ViewEntry(*viewRecord_, row));
}

void VorlipMain::SaveViewerText() {
  if (!viewer_ || !viewer_->view().valid) return;
  QFileDialog dialog(this, QStringLiteral("Save as Text"));
  dialog.setObjectName(QStringLiteral("SaveAsTextDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, as a copy asks
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
  dialog.setDirectory(DialogFolder());
  dialog.selectFile(viewer_->view().textName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QFileInfo target(dialog.selectedFiles().first());
  QDir::setCurrent(target.absolutePath());
  RememberConfirmed(target.absolutePath());
  const QString details = QStringLiteral("File: %1").arg(Native(target.absoluteFilePath()));
  FileToWrite file;
  file.target = PathFromText(QFile::encodeName(target.absoluteFilePath()).toStdString());
  std::error_code ec;
  // symlink_status looks at the link itself, so even a link whose target is gone counts as
  // existing and brings up the question. The error code keeps a failed lookup from throwing.
  // Replace is set only after a Yes; otherwise the default placing stays.
  if (std::filesystem::exists(std::filesystem::symlink_status(file.target, ec))) {
    if (ShowMessageWithDetails(messages::Overwrite(), details) != Answer::Yes) return;
    file.placing = Placing::Replace;
  }
  // file.bytes points into this array, so text must stay alive and unchanged until WriteWhole
  // returns. The size counts UTF-8 bytes, not characters, and is also the number reported below.
  const QByteArray text = viewer_->ShownText().toUtf8();
  file.bytes = reinterpret_cast<const std::uint8_t*>(text.constData());
  file.count = std::size_t(text.size());
  // An empty string means success; otherwise it is the reason.
  const std::string why = WriteWhole(file);
  if (!why.empty()) {
    status_->Say(QStringLiteral("%1 not saved: %2").arg(target.fileName(), QString::fromStdString(why)));
    ShowMessageWithDetails(messages::SaveFailed(),
                           details + QStringLiteral("\nReason: ") + QString::fromStdString(why));
    return;
  }
  status_->Say(QStringLiteral("Saved %1 (%2 bytes) in %3")
                   .arg(target.fileName())
                   .arg(text.size())
                   .arg(Native(target.absolutePath())));
}

}  // namespace vorlip::ui
