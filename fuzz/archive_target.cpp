// Fuzz target: arbitrary bytes as a file given to the program, through the
// archive reading: the test whether it is an archive, the listing of the
// images inside, and the opening of each image found by the Open command.
// A sanitizer report, a crash, a hang or a changed file is a finding.
// (libarchive itself is the system's library, not instrumented here.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "archives/archives.h"
#include "commands/commands.h"
#include "sandbox.h"
#include "testkit/headless_window.h"

using namespace vorlip;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::Sandbox sandbox;
  sandbox.Prepare(data, size);
  {
    fuzzing::Sandbox::InCurrentFolder here(sandbox);
    const std::filesystem::path file = sandbox.ImagePath();
    OpenedPath opened = OpenPath(file);
    if (!opened.archive && !opened.file) fuzzing::Finding("the file written for the input was not opened: " + opened.reason);
    if (opened.archive) {
      const ArchiveListing listing = ListArchive(file);
      for (const ArchiveImage& image : listing.images) {
        if (image.name.empty()) fuzzing::Finding("an image of the archive has no name");
        State state;
        std::string reason;
        const std::string name = sandbox.ImagePath() + "/" + image.name;
        if (!GiveArchivedImage(state, file, image, name, reason)) continue;  // it may fail on a second reading
        fuzzing::HeadlessWindow window;
        window.imagePath = name;
        window.saveFolder = sandbox.OutFolder();
        OpenCommand(state, window);
        if (state.imagefile) fuzzing::Finding("the image file was left open");
      }
    }
  }
  sandbox.Check(data, size, {});
  return 0;
}
