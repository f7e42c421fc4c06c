/*
 * Turns the calls that set text, draw or show a message into closures queued in held_, and PassOn
 * replays them on another Window in the order they came. ShowMessage also copies the message to
 * messages_, where it can be read until PassOn empties both. The calls for lists are dropped and
 * those for file dialogs fail.
 */
#include "commands/held_window.h"

#include "state/failure.h"

namespace vorlip {

Answer HeldWindow::ShowMessage(const Message& message) {
  messages_.push_back(message);
  // Captured by value, since the caller's message may be gone by the replay. The answer given then
  // is ignored.
  held_.push_back([message](Window& w) { w.ShowMessage(message); });
  return message.defaultButton;
}

void HeldWindow::SetText(TextBox box, const std::string& text) {
  held_.push_back([box, text](Window& w) { w.SetText(box, text); });
}

void HeldWindow::ClearDrawing() {
  held_.push_back([](Window& w) { w.ClearDrawing(); });
}

void HeldWindow::SetDrawColor(Rgb colour) {
  held_.push_back([colour](Window& w) { w.SetDrawColor(colour); });
}

void HeldWindow::DrawRectangle(int x1, int y1, int x2, int y2, SystemColour fill) {
  held_.push_back([=](Window& w) { w.DrawRectangle(x1, y1, x2, y2, fill); });
}

void HeldWindow::SetDrawPosition(int x, int y) {
  held_.push_back([x, y](Window& w) { w.SetDrawPosition(x, y); });
}

void HeldWindow::PrintText(const std::string& text) {
  held_.push_back([text](Window& w) { w.PrintText(text); });
}

// The lists are the state's; the caller shows them once the reading is chosen.
void HeldWindow::ShowLists(const SortedList&, const SortedList&) {}

std::optional<std::string> HeldWindow::ShowOpenDialog(const FileDialogSetup&) {
  Fail(FailureKind::Internal, "the analysis asked for a file dialog");
}

std::optional<std::string> HeldWindow::ShowSaveDialog(const FileDialogSetup&) {
  Fail(FailureKind::Internal, "the analysis asked for a file dialog");
}

void HeldWindow::PassOn(Window& w) {
  // Emptied before the replay, so a call that throws leaves nothing to be shown twice.
  std::vector<std::function<void(Window&)>> held = std::move(held_);
  held_.clear();
  messages_.clear();
  for (auto& show : held) show(w);
}

}  // namespace vorlip
