/*
 * Sorts message boxes into those held for later and those answered at once, and answers the save
 * dialog from a preset path where one is given.
 */
#include "ui/relay_window.h"

namespace vorlip::ui {

Answer RelayWindow::ShowMessage(const Message& message) {
  if (message.buttons == Buttons::Ok) {
    held_.push_back(message);
    return Answer::Ok;
  }
  // A fixed answer wins over the `ask_` callback when both are set.
  if (question_) return *question_;
  if (ask_) return ask_(message);
  return to_.ShowMessage(message);
}

std::optional<std::string> RelayWindow::ShowSaveDialog(const FileDialogSetup& setup) {
  std::optional<std::string> chosen = savePath_ ? savePath_ : to_.ShowSaveDialog(setup);
  if (chosen) lastSave_ = *chosen;
  return chosen;
}

}  // namespace vorlip::ui
