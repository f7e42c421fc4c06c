#pragma once
// The Window of the command line.  Message boxes are written to standard
// error as one line, "vorlip-cli: IMAGE: TITLE: TEXT", but for those that a
// line of the command's own explains (the overwrite question, the open
// error, and the failure boxes of a copy); the open dialog answers with the
// image named on the command line, the save dialog with the output folder,
// and the overwrite question with Yes only when the user asked for it.  What
// the window would show (type box, summary line, Newdos/80) is kept for the
// caller to print.
#include <string>
#include <vector>

#include "state/window.h"

namespace vorlip::cli {

// "TITLE: TEXT" on one line: the text's line breaks, and every run of
// blanks, as one blank.  Latin-1, as the message holds it.
std::string MessageLine(const Message& message);

// The message's text with its lines joined by line feeds (the window joins
// them by carriage returns), for JSON.  Latin-1.
std::string MessageTextLines(const Message& message);

// True for the message boxes that a line of the command line's own says
// again in plain words: they are kept, but not printed.
bool ExplainedElsewhere(const Message& message);

class ConsoleWindow : public Window {
 public:
  ConsoleWindow(std::string imagePath, std::string outputFolder, bool overwrite, bool echo = true);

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

  // The overwrite question is answered Yes (--force).
  bool Overwrites() const { return overwrite_; }
  // Every message box shown, in order.
  const std::vector<Message>& Messages() const { return messages_; }
  // The type box; empty while nothing was shown there.
  const std::string& FileType() const { return fileType_; }
  // The summary line as printed (Latin-1), when one was printed since the
  // last clear.
  const std::optional<std::string>& Summary() const { return summary_; }
  // "Newdos/80" was printed since the last clear.
  bool Newdos80() const { return newdos80_; }

 private:
  std::string imagePath_;
  std::string outputFolder_;
  bool overwrite_;
  bool echo_;
  std::vector<Message> messages_;
  std::string fileType_;
  Rgb colour_ = kBlack;
  std::optional<std::string> summary_;
  bool newdos80_ = false;
};

}  // namespace vorlip::cli
