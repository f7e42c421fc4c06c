#pragma once
// Disk images made by the test builders for the fuzz seed corpus and the
// benchmarks: every container, the usual geometries, both DOS variants, the
// directory of 48-byte entries, and directories whose entries exercise
// extents, links, duplicates and odd names.
#include <string>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::samples {

using testing::Bytes;

struct Sample {
  std::string name;  // file name in the corpus, ending in .dsk
  Bytes bytes;
};

// Every seed of the corpus.
std::vector<Sample> SeedImages();

// The largest image of each container, its data area full of files, one or
// two tracks each: JV1 of 80 tracks; JV3 whose header table has all 2,901
// entries in use; DMK of 80 tracks, two sides, 6,400-byte track records.
Bytes LargestJv1();
Bytes LargestJv3();
Bytes LargestDmk();

// For timing the other readings on images as large: the DMK image's disk as
// other tools write it (6,400-byte tracks, the standard reading ending in a
// run-time failure on the last track's IDs), and as IMD.
Bytes LargestOtherToolsDmk();
Bytes LargestImd();
// The DMK image's tracks as an HFE file (version 1, 250 kbit/s).
Bytes LargestHfe();
// An 80 × 2 × 18 JV3 shaped like the ones users keep: 2,880 header entries,
// 72 files of 1 to 40 sectors, text, BASIC and load modules among them.
Bytes RealShapedJv3();

}  // namespace vorlip::samples
