// Fuzz target: the Open command on arbitrary bytes as the image file.
// A run-time failure is an ordinary end of the command; a sanitizer report,
// a crash, a hang or a changed image file is a finding.
#include <cstddef>
#include <cstdint>

#include "commands/commands.h"
#include "dos/entry_class.h"
#include "image/image.h"
#include "sandbox.h"
#include "testkit/headless_window.h"

using namespace vorlip;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::Sandbox sandbox;
  sandbox.Prepare(data, size);

  fuzzing::HeadlessWindow window;
  window.imagePath = sandbox.ImagePath();
  window.saveFolder = sandbox.OutFolder();

  State state;
  {
    fuzzing::Sandbox::InCurrentFolder here(sandbox);
    OpenCommand(state, window);
    if (state.openflag != 1) fuzzing::Finding("the Open command did not set openflag");
    if (state.List1.ListCount() != state.List2.ListCount()) fuzzing::Finding("the two lists differ in length");
    if (state.imagefile) fuzzing::Finding("the image file was left open");
    // What the command line tells of every listing: the damaged sectors of
    // the geometry and what each record is, neither of which may fail or
    // leave the record changed.
    SoundnessMap soundness;
    DamagedSectors(state, &soundness);
    const int16 spg = state.spg;
    for (int i = 0; i < state.List1.ListCount(); ++i)
      CheckListedEntry(state, state.List1.ItemData(i), state.List2.ItemData(i), &soundness);
    if (state.spg != spg) fuzzing::Finding("the check of an entry changed spg");
  }
  sandbox.Check(data, size, {});
  return 0;
}
