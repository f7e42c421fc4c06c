/*
 * Lets a test script the user's side of a session and inspect the program's side afterwards.
 * Message boxes and file dialogs take their replies from queues filled beforehand. Messages, text
 * changes, clears and dialogs leave a line in calls, while colours, positions, rectangles and
 * printed text go to drawing alone, from which Printed picks out the text.
 */
#include "testkit/fake_window.h"

namespace vorlip::testing {

Answer FakeWindow::ShowMessage(const Message& message) {
  messages.push_back(message);
  calls.push_back("message " + message.title);
  if (answers.empty()) return message.defaultButton;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

void FakeWindow::SetText(TextBox box, const std::string& text) {
  switch (box) {
    case TextBox::Txtfiletype: Txtfiletype = text; break;
    case TextBox::TxtFilename: TxtFilename = text; break;
    case TextBox::Text1: Text1 = text; break;
  }
  calls.push_back("text " + text);
}

void FakeWindow::ClearDrawing() {
  // Only the drawing lines go; clears and calls keep growing, so earlier redraws can still be
  // counted.
  drawing.clear();
  ++clears;
  calls.push_back("clear");
}

void FakeWindow::SetDrawColor(Rgb c) {
  drawing.push_back("colour " + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
}

void FakeWindow::DrawRectangle(int x1, int y1, int x2, int y2, SystemColour) {
  drawing.push_back("rectangle " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) +
                    "," + std::to_string(y2) + " buttonface");
}

void FakeWindow::SetDrawPosition(int x, int y) {
  drawing.push_back("position " + std::to_string(x) + "," + std::to_string(y));
}

void FakeWindow::PrintText(const std::string& text) { drawing.push_back("print " + text); }

void FakeWindow::ShowLists(const SortedList& list1, const SortedList&) {
  // Emptied first, so a later call replaces the items; the second list is not looked at.
  shownList1.clear();
  for (const auto& item : list1.Items()) shownList1.push_back(item.text);
}

std::optional<std::string> FakeWindow::ShowOpenDialog(const FileDialogSetup& setup) {
  openDialogs.push_back(setup);
  calls.push_back("open dialog");
  // Open and save dialogs draw on the same queue, so a script lists its paths in the order the
  // dialogs appear.
  if (dialogAnswers.empty()) return std::nullopt;
  auto a = dialogAnswers.front();
  dialogAnswers.pop_front();
  return a;
}

std::optional<std::string> FakeWindow::ShowSaveDialog(const FileDialogSetup& setup) {
  saveDialogs.push_back(setup);
  calls.push_back("save dialog");
  if (dialogAnswers.empty()) return std::nullopt;
  auto a = dialogAnswers.front();
  dialogAnswers.pop_front();
  return a;
}

std::vector<std::string> FakeWindow::Printed() const {
  std::vector<std::string> out;
  for (const auto& d : drawing)
    if (d.rfind("print ", 0) == 0) out.push_back(d.substr(6));
  return out;
}

}  // namespace vorlip::testing
