#pragma once
// The one interface between the commands and the outside: text boxes, the
// drawn disk summary, the file lists, the shared file dialog and message
// boxes.  The Qt window, the command-line companion and the tests each
// implement it.
#include <cstdint>
#include <optional>
#include <string>

namespace vorlip {

class SortedList;

inline constexpr const char* kProgramName = "Vorlip";
inline constexpr const char* kVersion = VORLIP_VERSION;  // given by the build

enum class Buttons { Ok, YesNo };
enum class Icon { None, Warning, Question };
enum class Answer { Ok, Yes, No };

struct Message {
  std::string text;   // lines joined by a single carriage return
  std::string title;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  Answer defaultButton = Answer::Ok;
  bool operator==(const Message&) const = default;
};

enum class TextBox { Txtfiletype, TxtFilename, Text1 };

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kNewdosRed{192, 64, 0};

enum class SystemColour { ButtonFace };

// Set-up of the shared file dialog for one use.  `fileName` empty-optional
// means: leave the name the dialog held from its last use.
struct FileDialogSetup {
  std::string filter;  // "Description|pattern|"
  int filterIndex = 0;
  std::optional<std::string> fileName;
  bool operator==(const FileDialogSetup&) const = default;
};

class Window {
 public:
  virtual ~Window() = default;

  // Modal message box; returns the button chosen.
  virtual Answer ShowMessage(const Message& message) = 0;

  // TxtFilename receives a file-system path; every other text holds image
  // bytes, one character each (Latin-1).
  virtual void SetText(TextBox box, const std::string& text) = 0;

  // The disk summary drawn on the window, in window units (twips).
  virtual void ClearDrawing() = 0;
  virtual void SetDrawColor(Rgb colour) = 0;
  virtual void DrawRectangle(int x1, int y1, int x2, int y2, SystemColour fill) = 0;
  virtual void SetDrawPosition(int x, int y) = 0;
  virtual void PrintText(const std::string& text) = 0;  // Latin-1

  // The lists of the record changed; show them as they now are.
  virtual void ShowLists(const SortedList& list1, const SortedList& list2) = 0;

  // The shared file dialog; the chosen path, or nothing when cancelled.
  // Confirming makes the chosen path's folder the current folder.
  virtual std::optional<std::string> ShowOpenDialog(const FileDialogSetup& setup) = 0;
  virtual std::optional<std::string> ShowSaveDialog(const FileDialogSetup& setup) = 0;
};

}  // namespace vorlip
