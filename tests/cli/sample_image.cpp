// Writes a DMK image (80 tracks, two sides, 18 sectors per side) with N
// files of 18 sectors each, for timing vorlip-cli on a full directory; with
// --entries, a JV3 of N empty files of distinct names (up to 22,736), for
// measuring runs that write millions of files; with --audit-entries KIND a
// JV3 of 22,664 entries: files of one sector (data), empty files (empty) or
// records that are not files (failing), for measuring the memory of audits
// over many such images.
//   vorlip_cli_sample_image OUT.dsk [N]   (N up to 128, default 100)
//   vorlip_cli_sample_image --entries N OUT.dsk
//   vorlip_cli_sample_image --audit-entries data|empty|failing OUT.dsk
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "cli_images.h"

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--entries") {
      vorlip::testing::WriteFile(argv[3], vorlip::testing::ManyEntriesJv3(std::atoi(argv[2]), false, true));
      return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--audit-entries") {
      const std::string kind = argv[2];
      vorlip::testing::WriteFile(argv[3], kind == "data" ? vorlip::testing::ManyDataEntriesJv3(22664)
                                                         : vorlip::testing::ManyEntriesJv3(22664, kind == "failing", true));
      return 0;
    }
    if (argc < 2 || argc > 3) {
      std::fputs("usage: vorlip_cli_sample_image OUT.dsk [N]\n", stderr);
      return 2;
    }
    vorlip::testing::WriteFile(argv[1], vorlip::testing::ManyFilesDmk(argc == 3 ? std::atoi(argv[2]) : 100));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
