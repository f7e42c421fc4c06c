#include "cli/console_window.h"

#include <cstdio>
#include <filesystem>

#include "cli/text.h"
#include "commands/save_file.h"
#include "state/file_path.h"

namespace vorlip::cli {

ConsoleWindow::ConsoleWindow(std::string imagePath, std::string outputFolder, bool overwrite, bool echo)
    : imagePath_(std::move(imagePath)), outputFolder_(std::move(outputFolder)), overwrite_(overwrite), echo_(echo) {}

Answer ConsoleWindow::ShowMessage(const Message& message) {
  messages_.push_back(message);
  std::string line = PrintableFromLatin1(message.title) + ": ";
  // Lines of a message are joined by a carriage return; the terminal gets
  // a line break for each.
  std::string text = message.text;
  for (char& c : text)
    if (c == '\r') c = '\n';
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    line += PrintableFromLatin1(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    line += '\n';
    start = end + 1;
  }
  Answer answer = message.defaultButton;
  if (message.buttons == Buttons::YesNo) {
    // The one question the commands ask is whether to overwrite a file.
    answer = overwrite_ ? Answer::Yes : Answer::No;
    line += answer == Answer::Yes ? " Yes" : " No";
  } else {
    answer = Answer::Ok;
  }
  line += '\n';
  if (echo_) std::fwrite(line.data(), 1, line.size(), stderr);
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
