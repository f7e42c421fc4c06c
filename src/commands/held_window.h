#pragma once
// A Window that holds what it is told to show, to be passed on later to the
// real window or dropped: the analysis shows the user one reading of an
// image, decided only after a first reading has run.  Message boxes are
// answered with their default button; the analysis asks nothing else.
#include <functional>
#include <vector>

#include "state/window.h"

namespace vorlip {

class HeldWindow : public Window {
 public:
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

  // The message boxes held, in order.
  const std::vector<Message>& Messages() const { return messages_; }

  // Shows everything held on `w`, in order, and holds nothing more.
  void PassOn(Window& w);

 private:
  std::vector<std::function<void(Window&)>> held_;
  std::vector<Message> messages_;
};

}  // namespace vorlip
