// Fuzz target: the Open command on arbitrary bytes, then the Copy command
// for every listed entry into the sandbox's output folder.  Afterwards
// nothing may lie outside that folder, the folder holds only the files the
// copies reported, and the image file is unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "sandbox.h"
#include "testkit/headless_window.h"

using namespace vorlip;

namespace {

// Bytes the copies of one input may gather in all.  Every copy gathers at
// most the image's length, so a large image with thousands of entries would
// otherwise spend minutes writing the same data again; past the budget the
// listing is sampled from both ends instead.
constexpr long long kCopyBudget = 64LL << 20;

std::vector<int> EntriesToCopy(int count, long long imageSize) {
  long long most = kCopyBudget / (imageSize + 1);
  if (most < 16) most = 16;
  std::vector<int> picks;
  if (count <= most) {
    for (int i = 0; i < count; ++i) picks.push_back(i);
    return picks;
  }
  int half = static_cast<int>(most / 2);
  for (int i = 0; i < half; ++i) picks.push_back(i);
  for (int i = count - half; i < count; ++i) picks.push_back(i);
  return picks;
}

// The file just saved holds exactly the gathered bytes.
void CheckSaved(const State& state, const CopyResult& r) {
  if (r.bytes != static_cast<long long>(state.fpb)) fuzzing::Finding("a copy saved a length other than fpb");
  std::FILE* f = std::fopen(r.path.c_str(), "rb");
  if (!f) fuzzing::Finding("a saved file cannot be read back: " + r.path);
  std::vector<std::uint8_t> back(static_cast<std::size_t>(r.bytes) + 1);
  std::size_t got = std::fread(back.data(), 1, back.size(), f);
  std::fclose(f);
  if (got != static_cast<std::size_t>(r.bytes)) fuzzing::Finding("a saved file of the wrong length: " + r.path);
  const auto& gathered = state.filebuf.bytes();
  if (got > gathered.size() || !std::equal(back.begin(), back.begin() + static_cast<long>(got), gathered.begin()))
    fuzzing::Finding("a saved file differs from the gathered bytes: " + r.path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::Sandbox sandbox;
  sandbox.Prepare(data, size);

  fuzzing::HeadlessWindow window;
  window.imagePath = sandbox.ImagePath();
  window.saveFolder = sandbox.OutFolder();
  window.answerYes = true;  // overwrite a file of the same name: the replacing path runs too

  State state;
  std::vector<std::pair<std::string, long long>> written;
  {
    fuzzing::Sandbox::InCurrentFolder here(sandbox);
    OpenCommand(state, window);
    const int count = state.List1.ListCount();
    for (int index : EntriesToCopy(count, static_cast<long long>(size))) {
      state.List1.ListIndex = index;
      CopyResult r = CopyCommand(state, window);
      if (r.outcome == CopyOutcome::Saved) {
        // A CP/M file is written as its 128-byte records, every other as whole sectors.
        if (r.bytes % (state.cpm ? 128 : 256) != 0) fuzzing::Finding("a copied file that is not whole records");
        CheckSaved(state, r);
        written.emplace_back(r.path, r.bytes);
      }
      if (state.List1.ListCount() != count) fuzzing::Finding("a copy changed the listing");
    }
  }
  sandbox.Check(data, size, written);
  return 0;
}
