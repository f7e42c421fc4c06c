#include "ui/vorlip_main.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "archives/archives.h"
#include "commands/commands.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "image/container_names.h"
#include "ui/archive_choice.h"
#include "ui/dialog_filter.h"
#include "ui/drag_out.h"
#include "ui/drawing_surface.h"
#include "ui/layout.h"
#include "vorlip.xpm"

namespace vorlip::ui {

// A straight rule, drawn in the window's text colour.
class RuleLine : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
  }
};

namespace {

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Qt has no colour for an active window's border.  The desktops this window
// was laid out for draw that border a shade darker than a button's face, so
// the summary's button-face band stands out from the window behind it.
QColor ActiveBorderColour(const QPalette& palette) { return palette.color(QPalette::Active, QPalette::Button).darker(118); }

void Fill(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(role, colour);
  w->setPalette(p);
}

}  // namespace

QString WindowTitle() {
  // Every kind of file the program opens, in title case.
  QStringList kinds;
  for (const char* name : kContainerNames) {
    QStringList words = QString::fromLatin1(name).split(QLatin1Char(' '));
    for (QString& w : words) w[0] = w[0].toUpper();
    kinds << words.join(QLatin1Char(' '));
  }
  if (ArchivesAreRead()) kinds << QStringLiteral("Archives");
  return QStringLiteral("%1 - .Dsk Files: %2 - Version %3")
      .arg(QString::fromLatin1(kProgramName), kinds.join(QStringLiteral(", ")), QString::fromLatin1(kVersion));
}

VorlipMain::VorlipMain(QWidget* parent, bool formAfterShow)
    : QMainWindow(parent), exit_([] { QCoreApplication::exit(0); }) {
  setObjectName(QStringLiteral("VorlipMain"));
  setWindowTitle(WindowTitle());
  setWindowIcon(QIcon(QPixmap(vorlip_xpm)));
  setAcceptDrops(true);
  if (!formAfterShow) BuildForm();
  connect(&frameTimer_, &QTimer::timeout, this, &VorlipMain::FollowFrame);
  Form_Load();
}

void VorlipMain::BuildForm() {
  if (formBuilt_) return;
  formBuilt_ = true;
  BuildControls();
  PlaceControls();
  BuildAdditions();
}

VorlipMain::~VorlipMain() = default;

void VorlipMain::BuildControls() {
  surface_ = new DrawingSurface(this);
  surface_->setObjectName(QStringLiteral("VorlipMainClient"));
  Fill(surface_, QPalette::Window, ActiveBorderColour(palette()));
  setCentralWidget(surface_);

  fileMenu_ = menuBar()->addMenu(QStringLiteral("    &File"));
  fileMenu_->setObjectName(QStringLiteral("mnuFile"));
  auto item = [this](QAction* action, std::int16_t index) {
    action->setObjectName(QStringLiteral("mnuFileItem(%1)").arg(index));
    action->setData(int(index));
    connect(action, &QAction::triggered, this, [this, index] { mnuFileItem_Click(index); });
    return action;
  };
  openAction_ = item(fileMenu_->addAction(QStringLiteral("&Open...")), 1);
  menuSeparator_ = item(fileMenu_->addSeparator(), 3);
  exitAction_ = item(fileMenu_->addAction(QStringLiteral("E&xit")), 4);

  QFont controls = QApplication::font();
  controls.setPointSizeF(kControlPointSize);
  QFont lists(QString::fromLatin1(kDrawingFamily));
  lists.setStyleHint(QFont::TypeWriter);
  lists.setPointSizeF(9);  // fixed pitch, so the 12-character texts line up

  // Frames first: siblings created earlier are drawn behind later ones.
  fileListFrame_ = new QGroupBox(QStringLiteral("Select File to Copy"), surface_);
  copyFrame_ = new QGroupBox(QStringLiteral("Copy File"), surface_);

  typeLabel_ = new QLabel(QStringLiteral("Type"), surface_);
  typeBox_ = new QLineEdit(surface_);
  pathBox_ = new QLineEdit(surface_);
  topRule_ = new RuleLine(surface_);
  pathRule_ = new RuleLine(surface_);
  fileList_ = new QListWidget(surface_);
  chosenNameBox_ = new QLineEdit(surface_);
  copyButton_ = new QPushButton(QStringLiteral("Copy File to PC Folder"), surface_);
  entrySlotList_ = new QListWidget(surface_);

  struct Named {
    QWidget* widget;
    const char* name;
  };
  for (const Named& n : {Named{typeLabel_, "Label7"}, Named{typeBox_, "Txtfiletype"}, Named{pathBox_, "TxtFilename"},
                         Named{topRule_, "Line1"}, Named{pathRule_, "Line3"}, Named{fileListFrame_, "Frame3"},
                         Named{fileList_, "List1"}, Named{copyFrame_, "Frame1"}, Named{chosenNameBox_, "Text1"},
                         Named{copyButton_, "Cmndcopytofolder"}, Named{entrySlotList_, "List2"}}) {
    n.widget->setObjectName(QString::fromLatin1(n.name));
    n.widget->setFont(controls);
  }
  fileList_->setFont(lists);
  entrySlotList_->setFont(lists);
  for (QWidget* w :
       {static_cast<QWidget*>(typeLabel_), static_cast<QWidget*>(topRule_), static_cast<QWidget*>(pathRule_),
        static_cast<QWidget*>(fileListFrame_), static_cast<QWidget*>(copyFrame_)})
    w->setFocusPolicy(Qt::NoFocus);
  fileListFrame_->lower();
  copyFrame_->lower();

  Fill(typeBox_, QPalette::Base, kBoxBackground);
  Fill(pathBox_, QPalette::Base, kBoxBackground);
  Fill(fileList_, QPalette::Base, kListBackground);
  Fill(chosenNameBox_, QPalette::Base, kListBackground);

  // The boxes take typing, but the window itself takes dropped files.
  for (QLineEdit* box : {typeBox_, pathBox_, chosenNameBox_}) box->setAcceptDrops(false);
  entrySlotList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  entrySlotList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (QListWidget* list : {fileList_, entrySlotList_}) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAcceptDrops(false);
  }
  connect(fileList_, &QListWidget::itemSelectionChanged, this, &VorlipMain::List1_Click);
  connect(copyButton_, &QPushButton::clicked, this, &VorlipMain::Cmndcopytofolder_Click);

  setTabOrder(pathBox_, typeBox_);
  setTabOrder(typeBox_, fileList_);
  setTabOrder(fileList_, copyButton_);
  setTabOrder(copyButton_, entrySlotList_);
  setTabOrder(entrySlotList_, chosenNameBox_);
  pathBox_->setFocus();
}

QFileDialog* VorlipMain::FileDialog() {
  // Made on first use: building the dialog (its file-system model, icons and
  // completer) takes longer than everything else the window does at start.
  if (fileDialog_) return fileDialog_;
  fileDialog_ = new QFileDialog(this);
  fileDialog_->setObjectName(QStringLiteral("CMDialog1"));
  fileDialog_->setOption(QFileDialog::DontUseNativeDialog);
  fileDialog_->setOption(QFileDialog::DontConfirmOverwrite);  // SaveAsFile asks
  fileDialog_->setOption(QFileDialog::HideNameFilterDetails);
  return fileDialog_;
}

QRect VorlipMain::Pixels(int left, int top, int width, int height) const {
  const int dx = logicalDpiX(), dy = logicalDpiY();
  return {TwipsToPixels(left, dx), TwipsToPixels(top, dy), TwipsToPixels(width, dx), TwipsToPixels(height, dy)};
}

void VorlipMain::PlaceControls() {
  const struct {
    QWidget* widget;
    TwipsRect at;
  } placed[] = {{typeLabel_, kTypeLabel},         {typeBox_, kTypeBox},       {pathBox_, kPathBox},
                {fileListFrame_, kFileListFrame}, {fileList_, kFileList},     {copyFrame_, kCopyFrame},
                {chosenNameBox_, kChosenNameBox}, {copyButton_, kCopyButton}, {entrySlotList_, kEntrySlotList}};
  for (const auto& p : placed) p.widget->setGeometry(Pixels(p.at.left, p.at.top, p.at.width, p.at.height));

  for (const auto& [line, at] : {std::pair{topRule_, kTopRule}, std::pair{pathRule_, kPathRule}}) {
    const int width = std::max(1, qRound(at.width * logicalDpiY() / 96.0));
    const int x1 = TwipsToPixels(at.x1, logicalDpiX()), x2 = TwipsToPixels(at.x2, logicalDpiX());
    const int y = TwipsToPixels(at.y1, logicalDpiY());
    line->setGeometry(x1, y - width / 2, x2 - x1 + 1, width);
  }
}

QSize VorlipMain::RestoredSize() const {
  return {TwipsToPixels(kWindowWidthTwips, logicalDpiX()), TwipsToPixels(kWindowHeightTwips, logicalDpiY())};
}

void VorlipMain::ApplyRestoredGeometry() {
  const QSize whole = RestoredSize();
  const QMargins frame = windowHandle()->frameMargins();
  resize(whole.width() - frame.left() - frame.right(), whole.height() - frame.top() - frame.bottom());
  const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, whole.width(), whole.height());
  move(screenArea.x() + screenArea.width() / 2 - whole.width() / 2,
       screenArea.y() + screenArea.height() / 2 - whole.height() / 2);
  appliedFrame_ = frame;
}

void VorlipMain::ShowAtStart() {
  showMaximized();
  // Made once the window has asked to be mapped: the first control that
  // carries a caption connects the accessibility bridge to the session bus,
  // the largest cost of the start, which then overlaps the mapping.  Nothing
  // is painted before the event loop runs, so the first picture shows the
  // whole form.
  BuildForm();
}

void VorlipMain::Form_Load() {
  // The dialogs start in the current folder: the program's own, where the
  // demo image lies.  When it cannot be made current the program starts in
  // the folder it was started in.
  startedIn_ = QDir::currentPath();
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  programFolder_ = QDir::currentPath();
  winId();  // the frame's size, where the platform knows it before showing
  ApplyRestoredGeometry();
}

void VorlipMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  // Under a window manager the frame's size is known only once the restored
  // window is on screen: follow it for a moment after the first restore, so
  // the whole window gets the restored size with its frame included.
  if (!NotRestored() && (change->oldState() & Qt::WindowMaximized)) {
    frameChecks_ = 20;
    frameTimer_.start(50);
  }
}

bool VorlipMain::NotRestored() const {
  return windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen);
}

void VorlipMain::FollowFrame() {
  if (NotRestored() || --frameChecks_ <= 0) frameTimer_.stop();
  if (!NotRestored() && windowHandle()->frameMargins() != appliedFrame_) ApplyRestoredGeometry();
}

void VorlipMain::mnuFileItem_Click(std::int16_t index) {
  switch (index) {
    case 1: RunOpen(); break;
    case 4: exit_(); break;
    default: break;
  }
}

void VorlipMain::Cmndcopytofolder_Click() { RunCopy(); }

void VorlipMain::List1_Click() {
  const QList<QListWidgetItem*> selected = fileList_->selectedItems();
  const int row = selected.isEmpty() ? -1 : fileList_->row(selected.first());
  if (row >= state_.List1.ListCount()) return;
  state_.List1.ListIndex = row;
  if (row < 0) return;
  SetText(TextBox::Text1, ShownName(state_.List1.Text(row)));
  FollowSelection();
}

void VorlipMain::OpenGiven(const QString& path) {
  given_ = path;
  RunOpen();
  given_.reset();
}

void VorlipMain::dragEnterEvent(QDragEnterEvent* event) {
  // A file dragged out of this window's own list is no image to open.
  if (dragOut_ && dragOut_->Owns(event->mimeData())) return event->ignore();
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() == 1 && urls.first().isLocalFile()) event->acceptProposedAction();
}

void VorlipMain::dropEvent(QDropEvent* event) {
  if (dragOut_ && dragOut_->Owns(event->mimeData())) return event->ignore();
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  // The command shows modal boxes: run it once the drop itself has finished.
  const QString path = urls.first().toLocalFile();
  QTimer::singleShot(0, this, [this, path] { OpenGiven(path); });
}

Answer VorlipMain::ShowMessage(const Message& message) { return ShowMessageWithDetails(message, {}); }

Answer VorlipMain::ShowMessageWithDetails(const Message& message, const QString& details) {
  QString text = Latin1(message.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(this);
  box.setWindowTitle(message.title.empty() ? QString::fromLatin1(kProgramName) : Latin1(message.title));
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  if (!details.isEmpty()) box.setInformativeText(details);
  switch (message.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
  }
  if (message.buttons == Buttons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(message.defaultButton == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: return message.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
  }
}

void VorlipMain::SetText(TextBox box, const std::string& text) {
  switch (box) {
    case TextBox::Txtfiletype:
      typeBox_->setText(Latin1(text));
      typeWritten_ = true;
      break;
    case TextBox::TxtFilename:
      pathBox_->setText(QFile::decodeName(QByteArray(text.data(), qsizetype(text.size()))));
      pathBox_->setCursorPosition(0);
      break;
    case TextBox::Text1: chosenNameBox_->setText(Latin1(text)); break;
  }
}

void VorlipMain::ClearDrawing() { surface_->Clear(); }

void VorlipMain::SetDrawColor(Rgb colour) { surface_->SetColour(QColor(colour.r, colour.g, colour.b)); }

void VorlipMain::DrawRectangle(int x1, int y1, int x2, int y2, SystemColour fill) {
  QColor colour;
  switch (fill) {
    case SystemColour::ButtonFace: colour = palette().color(QPalette::Active, QPalette::Button); break;
  }
  surface_->FillRectangle(x1, y1, x2, y2, colour);
}

void VorlipMain::SetDrawPosition(int x, int y) { surface_->SetPosition(x, y); }

void VorlipMain::PrintText(const std::string& text) { surface_->Print(Latin1(text)); }

void VorlipMain::ShowLists(const SortedList& list1, const SortedList& list2) {
  for (const auto& [widget, list] : {std::pair{fileList_, &list1}, std::pair{entrySlotList_, &list2}}) {
    const QSignalBlocker quiet(widget);
    widget->clear();
    for (const ListItem& item : list->Items()) widget->addItem(Latin1(item.text));
    if (list->ListIndex >= 0 && list->ListIndex < widget->count())
      widget->setCurrentRow(list->ListIndex);
  }
  viewRecord_.reset();  // the image, or what is known of it, changed
  PlaceViewer();
  FollowSelection();
}

std::optional<std::string> VorlipMain::ShowOpenDialog(const FileDialogSetup& setup) {
  std::optional<std::string> path;
  if (given_) {
    const QString given = *given_;
    given_.reset();
    path = Confirmed(given);
  } else {
    path = RunFileDialog(setup, false);
  }
  // An archive opens the image inside it that is chosen.
  if (!path) return path;
  std::string failure;
  std::optional<std::string> image = ChooseFromArchive(this, state_, *path, &failure);
  if (!failure.empty()) archiveFailure_.emplace(*path, failure);
  return image;
}

std::optional<std::string> VorlipMain::ShowSaveDialog(const FileDialogSetup& setup) {
  return RunFileDialog(setup, true);
}

std::optional<std::string> VorlipMain::RunFileDialog(const FileDialogSetup& setup, bool save) {
  QFileDialog* dialog = FileDialog();
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A name that does not exist is returned too: opening it fails with the
  // open-error message.
  dialog->setFileMode(QFileDialog::AnyFile);
  // The open dialog offers every kind of image first, and every file last;
  // the command's index still names its own filter.
  const QStringList own = QtNameFilters(setup.filter);
  const QStringList filters = save ? own : OpenDialogFilters(own);
  const int chosen = save ? FilterPosition(setup.filterIndex, int(own.size()))
                          : OwnFilterPosition(setup.filterIndex, int(own.size()));
  dialog->setNameFilters(filters);
  dialog->selectNameFilter(filters.at(chosen));
  dialog->setDirectory(DialogFolder());
  // The name box proposes the given name, else what the dialog held last.
  // A name from the image is proposed as it will be written.
  if (setup.fileName) dialogName_ = QFile::decodeName(QByteArray::fromStdString(SafeFileName(*setup.fileName)));
  if (save && proposedSave_) dialogName_ = QFile::decodeName(QByteArray::fromStdString(*proposedSave_));
  dialog->selectFile(dialogName_);
  const int result = dialog->exec();
  // A Return that both completed the typed path and confirmed the dialog
  // leaves the completer's popup on the screen, where it takes the next click.
  for (QCompleter* completer : dialog->findChildren<QCompleter*>())
    if (completer->popup()) completer->popup()->hide();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList picked = dialog->selectedFiles();
  if (picked.isEmpty()) return std::nullopt;
  return Confirmed(picked.first());
}

std::optional<std::string> VorlipMain::Confirmed(const QString& path) {
  const QFileInfo chosen(path);
  dialogName_ = chosen.fileName();
  // Qt's dialog leaves the current folder alone; confirming makes the
  // chosen path's folder current, as the next dialog and the save rely on.
  QDir::setCurrent(chosen.absolutePath());
  RememberConfirmed(chosen.absolutePath());
  return QFile::encodeName(chosen.absoluteFilePath()).toStdString();
}

}  // namespace vorlip::ui
