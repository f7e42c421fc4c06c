#pragma once
// A test fixture for the two commands: images are written into a private
// temporary folder and opened through the Open command with the scripted
// window; copies are saved into a second folder through the Copy command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "support/image_fixture.h"
#include "testkit/dos_disk.h"
#include "testkit/fake_window.h"

namespace vorlip::testing {

class CommandTest : public ::testing::Test {
 protected:
  // Writes `image` under `name` and runs the Open command on it.
  OpenResult OpenImage(const Bytes& image, const std::string& name = "disk.dsk") {
    const std::string path = images.File(name);
    WriteFile(path, image);
    return OpenPath(path);
  }

  OpenResult OpenPath(const std::string& path) {
    w.dialogAnswers.push_back(path);
    return OpenCommand(s, w);
  }

  // The List1 rows whose text is `text`, in list order.
  std::vector<int> Rows(const std::string& text) const {
    std::vector<int> rows;
    for (int i = 0; i < s.List1.ListCount(); ++i)
      if (s.List1.Text(i) == text) rows.push_back(i);
    return rows;
  }

  // Selects the `occurrence`-th row with `text`; fails the test when there is none.
  bool Select(const std::string& text, int occurrence = 0) {
    std::vector<int> rows = Rows(text);
    if (occurrence >= static_cast<int>(rows.size())) {
      ADD_FAILURE() << "no row " << occurrence << " with text \"" << text << "\"";
      return false;
    }
    s.List1.ListIndex = rows[static_cast<std::size_t>(occurrence)];
    return true;
  }

  // Runs the Copy command on the selected row, confirming the save dialog in
  // the output folder (under a name the user typed, which is not used).
  CopyResult CopySelected() {
    w.dialogAnswers.push_back(out.File("typed-name"));
    return CopyCommand(s, w);
  }

  CopyResult Copy(const std::string& text, int occurrence = 0) {
    if (!Select(text, occurrence)) return {};
    return CopySelected();
  }

  // Names in the output folder.
  std::vector<std::string> OutputNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Bytes Saved(const std::string& name) const { return ReadFile(out.File(name)); }

  std::vector<std::string> ListTexts(const SortedList& list) const {
    std::vector<std::string> texts;
    for (const auto& item : list.Items()) texts.push_back(item.text);
    return texts;
  }

  TempFolder images;
  TempFolder out;
  State s;
  FakeWindow w;
};

}  // namespace vorlip::testing
