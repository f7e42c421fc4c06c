// Writes the seed corpus: one file per sample image, into the folder given.
#include <cstdio>
#include <filesystem>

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
  std::printf("%d seed images in %s\n", n, folder.string().c_str());
  return 0;
}
