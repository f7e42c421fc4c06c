// Writes the seed corpus: one file per sample image, into the folder given.
#include <cstdio>
#include <filesystem>

#include "testkit/dos_disk.h"
#include "testkit/imd_builder.h"
#include "testkit/sample_disks.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  int n = 0;
  for (const auto& sample : vorlip::samples::SeedImages()) {
    vorlip::testing::WriteFile((folder / sample.name).string(), sample.bytes);
    ++n;
  }
  // IMD files of every feature, and one as a headerless dump too.
  for (const auto& sample : vorlip::testing::SampleImds()) {
    vorlip::testing::WriteFile((folder / ("imd-" + sample.name)).string(), vorlip::testing::ToImd(sample.plan));
    ++n;
  }
  vorlip::testing::DosDisk dump({.tracks = 35, .sides = 1, .sectorsPerSide = 10, .dirTrack = 20});
  dump.Entry(0, 0, {.name = "FILE", .ext = "DAT", .records = 2, .extentBytes = vorlip::testing::Extents({vorlip::testing::Pair(3, 0, 1)})});
  dump.BootSectorAndIndex();
  vorlip::testing::WriteFile((folder / "dump-35-1-10").string(), vorlip::testing::ToDump(dump.disk()));
  ++n;
  std::printf("%d seed images in %s\n", n, folder.string().c_str());
  return 0;
}
