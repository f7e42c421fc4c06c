// Writes an archive of disk images made by the test builders, for timing
// vorlip-cli extract on many images: the largest image of each container in
// turn (JV1, JV3, DMK), each of them full of files.
//
//   vorlip_archive_images FOLDER [COUNT]   (COUNT default 200)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "testkit/sample_disks.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: vorlip_archive_images FOLDER [COUNT]\n", stderr);
    return 2;
  }
  try {
    const int count = argc == 3 ? std::atoi(argv[2]) : 200;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const vorlip::testing::Bytes images[] = {vorlip::samples::LargestJv1(), vorlip::samples::LargestJv3(),
                                             vorlip::samples::LargestDmk()};
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "disk%03d.dsk", i);
      vorlip::testing::WriteFile((folder / name).string(), images[i % 3]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
