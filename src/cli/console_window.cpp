/*
 * Answers a command's window calls without a screen: the open dialog returns a path given at
 * construction, message boxes are recorded and perhaps echoed, and drawing is reduced to the few
 * texts a caller reads back. Order matters for the drawing calls: ClearDrawing resets what was
 * caught, SetDrawColor sets the current colour, and PrintText uses that colour to tell the
 * Newdos/80 mark from the summary line. Recorded messages and the type box survive a clear.
 */
#include "cli/console_window.h"

#include <cstdio>
#include <filesystem>

#include "cli/print.h"
#include "cli/text.h"
#include "commands/save_file.h"
#include "state/file_path.h"
#include "state/messages.h"

namespace vorlip::cli {

ConsoleWindow::ConsoleWindow(std::string imagePath, std::string outputFolder, bool overwrite, bool echo)
    : imagePath_(std::move(imagePath)), outputFolder_(std::move(outputFolder)), overwrite_(overwrite), echo_(echo) {}

std::string MessageLine(const Message& message) {
  std::string line = message.title + ": ";
  bool blank = false;
  for (char c : message.text) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    // A run of blanks is written only when a visible character follows, so trailing blanks vanish
    // and leading ones merge with the blank after the title: title "A" with text "\r\n b\r" gives
    // "A: b".
    if (blank && line.back() != ' ') line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

std::string MessageTextLines(const Message& message) {
  std::string text = message.text;
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

bool ExplainedElsewhere(const Message& message) {
  return message == messages::Overwrite() || message == messages::OpenError() ||
         message == messages::CopyReadFailed() || message == messages::SaveFailed();
}

Answer ConsoleWindow::ShowMessage(const Message& message) {
  // Recorded before the echo test, so the caller finds the message even when nothing is printed.
  messages_.push_back(message);
  // The one question the commands ask is whether to overwrite a file.
  const Answer answer =
      message.buttons == Buttons::YesNo ? (overwrite_ ? Answer::Yes : Answer::No) : Answer::Ok;
  if (echo_ && !ExplainedElsewhere(message)) {
    const std::string line = std::string(kSelf) + ": " + PrintableFromUtf8(imagePath_) + ": " +
                             PrintableFromLatin1(MessageLine(message)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  return answer;
}

void ConsoleWindow::SetText(TextBox box, const std::string& text) {
  if (box == TextBox::Txtfiletype) fileType_ = text;
}

void ConsoleWindow::ClearDrawing() {
  summary_.reset();
  newdos80_ = false;
  colour_ = kBlack;
}

void ConsoleWindow::SetDrawColor(Rgb colour) { colour_ = colour; }

void ConsoleWindow::DrawRectangle(int, int, int, int, SystemColour) {}

void ConsoleWindow::SetDrawPosition(int, int) {}

void ConsoleWindow::PrintText(const std::string& text) {
  // The mark counts only in its own colour. Of the other texts the first since a clear is kept,
  // and later ones are dropped.
  if (colour_ == kNewdosRed && text == "Newdos/80")
    newdos80_ = true;
  else if (!summary_)
    summary_ = text;
}

void ConsoleWindow::ShowLists(const SortedList&, const SortedList&) {}

std::optional<std::string> ConsoleWindow::ShowOpenDialog(const FileDialogSetup&) { return imagePath_; }

std::optional<std::string> ConsoleWindow::ShowSaveDialog(const FileDialogSetup& setup) {
  // The folder of the returned path is where the file goes; the name in it
  // is made safe so that it cannot move that folder.
  std::string name = SafeFileName(setup.fileName.value_or(std::string()));
  return TextFromPath(PathFromText(outputFolder_) / PathFromText(name));
}

}  // namespace vorlip::cli
