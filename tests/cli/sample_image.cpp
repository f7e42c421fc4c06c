// Writes a DMK image (80 tracks, two sides, 18 sectors per side) with N
// files of 18 sectors each, for timing vorlip-cli on a full directory; with
// --entries, a JV3 of N empty files of distinct names (up to 22,736), for
// measuring runs that write millions of files.
//   vorlip_cli_sample_image OUT.dsk [N]   (N up to 128, default 100)
//   vorlip_cli_sample_image --entries N OUT.dsk
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "cli_images.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--entries") {
    vorlip::testing::WriteFile(argv[3], vorlip::testing::ManyEntriesJv3(std::atoi(argv[2]), false, true));
    return 0;
  }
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
