#pragma once
// A Window without a screen for the fuzz targets and the benchmarks: every message box gets an
// answer, the open dialog returns the image path, the save dialog returns a
// path in the output folder.  Nothing is recorded but the message count.
#include <optional>
#include <string>

#include "state/window.h"

namespace vorlip::fuzzing {

class HeadlessWindow : public Window {
 public:
  std::string imagePath;     // returned by the open dialog
  std::string saveFolder;    // the save dialog returns a name in this folder
  bool answerYes = false;    // Yes/No questions: Yes, otherwise the default button
  int messagesShown = 0;

  Answer ShowMessage(const Message& message) override {
    ++messagesShown;
    if (message.buttons == Buttons::YesNo && answerYes) return Answer::Yes;
    return message.defaultButton;
  }
  void SetText(TextBox, const std::string&) override {}
  void ClearDrawing() override {}
  void SetDrawColor(Rgb) override {}
  void DrawRectangle(int, int, int, int, SystemColour) override {}
  void SetDrawPosition(int, int) override {}
  void PrintText(const std::string&) override {}
  void ShowLists(const SortedList&, const SortedList&) override {}
  std::optional<std::string> ShowOpenDialog(const FileDialogSetup&) override { return imagePath; }
  std::optional<std::string> ShowSaveDialog(const FileDialogSetup& setup) override {
    // The name box shows the proposal; a file dialog never hands back a
    // separator inside a name, so one is replaced here.  The folder is the
    // one the dialog was showing.
    std::string name = setup.fileName.value_or("");
    for (char& c : name)
      if (c == '/' || c == '\0') c = '_';
    if (name.empty() || name == "." || name == "..") name = "picked";
    return saveFolder + "/" + name;
  }
};

}  // namespace vorlip::fuzzing
