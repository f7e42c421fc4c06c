// Writes a DMK image (80 tracks, two sides, 18 sectors per side) with N
// files of 18 sectors each, for timing vorlip-cli on a full directory.
//   vorlip_cli_sample_image OUT.dsk [N]   (N up to 128, default 100)
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "cli_images.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: vorlip_cli_sample_image OUT.dsk [N]\n", stderr);
    return 2;
  }
  try {
    vorlip::testing::WriteFile(argv[1], vorlip::testing::ManyFilesDmk(argc == 3 ? std::atoi(argv[2]) : 100));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
