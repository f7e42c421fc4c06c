// Writes the demo image that lies beside the program: a two-sided,
// double-density JV3 disk (40 tracks, 18 sectors a side) with a handful of
// files, one of which continues in an extension entry.
//
//   vorlip_demo_image IMAGE.dsk [NAME.EXT EXPECTED]
//
// With NAME.EXT and EXPECTED it also writes the bytes that copying that file
// out of the image must give (the end-to-end test compares against them).
#include <cstdio>
#include <map>
#include <string>

#include "testkit/demo_image_disk.h"

using namespace vorlip::testing;

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: vorlip_demo_image IMAGE.dsk [NAME.EXT EXPECTED]\n");
    return 2;
  }
  const DemoDisk demo = BuildDemoDisk();
  const std::map<std::string, Bytes>& files = demo.files;
  WriteFile(argv[1], demo.image);
  if (argc == 4) {
    auto found = files.find(argv[2]);
    if (found == files.end()) {
      std::fprintf(stderr, "vorlip_demo_image: no file %s on the demo disk\n", argv[2]);
      return 1;
    }
    WriteFile(argv[3], found->second);
  }
  return 0;
}
