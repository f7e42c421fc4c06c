#pragma once
// A Window that passes everything on to the real one, but for the message
// boxes that only inform (OK alone): those are held until the command has
// returned, so each can be shown with the file and the reason the command
// learnt by then.  The save dialog can be answered without showing it (the
// copies of many files go into one folder chosen once), and the questions
// answered without asking.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/window.h"

namespace vorlip::ui {

class RelayWindow : public Window {
 public:
  explicit RelayWindow(Window& to) : to_(to) {}

  // The save dialog answered with this path, without showing it.
  void AnswerSaveWith(std::string path) { savePath_ = std::move(path); }
  // Questions answered with this, without asking.
  void AnswerQuestionsWith(Answer answer) { question_ = answer; }
  // Questions asked through this instead of the real window.
  void AskWith(std::function<Answer(const Message&)> ask) { ask_ = std::move(ask); }

  // The boxes held, in order; `Release` drops them.
  const std::vector<Message>& Held() const { return held_; }
  void Release() { held_.clear(); }
  // The last path the save dialog gave.
  const std::string& SavePath() const { return lastSave_; }

  Answer ShowMessage(const Message& message) override;
  void SetText(TextBox box, const std::string& text) override { to_.SetText(box, text); }
  void ClearDrawing() override { to_.ClearDrawing(); }
  void SetDrawColor(Rgb colour) override { to_.SetDrawColor(colour); }
  void DrawRectangle(int x1, int y1, int x2, int y2, SystemColour fill) override {
    to_.DrawRectangle(x1, y1, x2, y2, fill);
  }
  void SetDrawPosition(int x, int y) override { to_.SetDrawPosition(x, y); }
  void PrintText(const std::string& text) override { to_.PrintText(text); }
  void ShowLists(const SortedList& list1, const SortedList& list2) override { to_.ShowLists(list1, list2); }
  std::optional<std::string> ShowOpenDialog(const FileDialogSetup& setup) override { return to_.ShowOpenDialog(setup); }
  std::optional<std::string> ShowSaveDialog(const FileDialogSetup& setup) override;

 private:
  Window& to_;
  std::optional<std::string> savePath_;
  std::optional<Answer> question_;
  std::function<Answer(const Message&)> ask_;
  std::vector<Message> held_;
  std::string lastSave_;
};

}  // namespace vorlip::ui
