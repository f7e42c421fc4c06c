// Writes the seed corpus: one file per sample image, into the folder given.
#include <cstdio>
#include <filesystem>

#include "testkit/cpm_disk.h"
#include "testkit/dos_disk.h"
#include "testkit/hfe_builder.h"
#include "testkit/imd_builder.h"
#include "testkit/other_tools_dmk.h"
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
  // HFE files of a few tracks: MFM in version 1, FM at both rates, version 3
  // with every opcode and weak cells, a track of both encodings.
  namespace t = vorlip::testing;
  t::DosDisk mfm({.tracks = 3, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = 1});
  mfm.Entry(0, 0, {.name = "FILE", .ext = "DAT", .records = 2, .extentBytes = t::Extents({t::Pair(2, 0, 1)})});
  t::DosDisk fm({.tracks = 3, .sides = 1, .sectorsPerSide = 10, .doubleDensity = false, .dirTrack = 1});
  fm.Entry(0, 0, {.name = "FILE", .ext = "DAT", .records = 2, .extentBytes = t::Extents({t::Pair(2, 0, 1)})});
  const t::Bytes mfmDmk = mfm.Image(t::Layout::DMK), fmDmk = fm.Image(t::Layout::DMK, {.trackLength = 3264});
  t::Disk mixed = mfm.disk();
  for (int k = 0; k < 9; ++k) mixed.sectors[static_cast<std::size_t>(k)].doubleDensity = false;
  const std::pair<const char*, t::Bytes> hfes[] = {
      {"hfe-mfm-v1", t::ToHfe(mfmDmk)},
      {"hfe-fm-250-v1", t::ToHfe(fmDmk)},
      {"hfe-fm-125-v1", t::ToHfe(fmDmk, {.rate = 125})},
      {"hfe-mfm-v3-opcodes", t::ToHfe(mfmDmk, {.version = 3, .opcodes = true, .weakBytes = {{2, 0, 300}}})},
      {"hfe-fm-v3-opcodes", t::ToHfe(fmDmk, {.version = 3, .opcodes = true})},
      {"hfe-mixed-track", t::ToHfe(t::ToOtherToolsDmk(mixed, {.trackLength = 8600}))},
  };
  for (const auto& [name, bytes] : hfes) {
    t::WriteFile((folder / name).string(), bytes);
    ++n;
  }
  // The smallest CP/M sample (one side of 40 tracks, skew 2) in each container.
  for (const auto& sample : vorlip::testing::SampleCpmDisks()) {
    if (sample.recipe.p.sides != 1 || sample.recipe.p.cylinders != 40) continue;
    using namespace vorlip::testing;
    const std::string stem = (folder / ("cpm-" + sample.name)).string();
    WriteFile(stem + ".dsk", CpmToDump(BuildCpmSectors(sample.recipe, true)));
    WriteFile(stem + ".jv3", CpmToJv3(BuildCpmSectors(sample.recipe)));
    WriteFile(stem + ".dmk", CpmToDmk(BuildCpmSectors(sample.recipe)));
    WriteFile(stem + ".imd", CpmToImd(BuildCpmSectors(sample.recipe)));
    n += 4;
  }
  std::printf("%d seed images in %s\n", n, folder.string().c_str());
  return 0;
}
