#pragma once
// A Window for tests: records every call and answers message boxes and the
// file dialog from a script.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "state/sorted_list.h"
#include "state/window.h"

namespace vorlip::testing {

class FakeWindow : public Window {
 public:
  // Answers for the next message boxes, in order; when none is left the
  // default button is chosen.
  std::deque<Answer> answers;
  // Answers of the next file dialogs, in order; nothing left means cancel.
  std::deque<std::optional<std::string>> dialogAnswers;

  std::vector<Message> messages;
  std::vector<FileDialogSetup> openDialogs;
  std::vector<FileDialogSetup> saveDialogs;
  std::vector<std::string> drawing;  // one line per drawing call since the last clear
  int clears = 0;
  std::string Txtfiletype, TxtFilename, Text1;
  std::vector<std::string> shownList1;  // as last shown
  std::vector<std::string> calls;        // every call, in order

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

  // Texts printed since the last clear, in order.
  std::vector<std::string> Printed() const;
};

}  // namespace vorlip::testing
