// Writes the CP/M disks the builders make into a folder, as the benchmarks
// and a person trying the reading use them: each sample disk as NAME.dsk
// (a dump), NAME.jv3, NAME.dmk and NAME.imd, its cpmtools diskdef in
// `diskdefs`, and the largest (a full 512 x 10 x 2 disk of many files) as
// largest-cpm.{dsk,jv3,dmk,imd}.
//
//   vorlip_cpm_images FOLDER
#include <cstdio>
#include <fstream>
#include <string>

#include "testkit/cpm_disk.h"

using namespace vorlip::testing;

namespace {

void Write(const std::string& folder, const std::string& stem, const CpmDiskRecipe& recipe) {
  WriteFile(folder + "/" + stem + ".dsk", CpmToDump(BuildCpmSectors(recipe, true)));
  WriteFile(folder + "/" + stem + ".jv3", CpmToJv3(BuildCpmSectors(recipe)));
  WriteFile(folder + "/" + stem + ".dmk", CpmToDmk(BuildCpmSectors(recipe)));
  WriteFile(folder + "/" + stem + ".imd", CpmToImd(BuildCpmSectors(recipe)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlip_cpm_images FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ofstream defs(folder + "/diskdefs");
  for (const SampleCpmDisk& d : SampleCpmDisks()) {
    Write(folder, d.name, d.recipe);
    defs << CpmDiskdef(d.recipe, d.name);
  }
  const CpmDiskRecipe largest = LargestCpmDisk();
  Write(folder, "largest-cpm", largest);
  defs << CpmDiskdef(largest, "largest-cpm");
  return 0;
}
