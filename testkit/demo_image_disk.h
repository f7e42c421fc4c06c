#pragma once
// The demo disk that lies beside the program: a two-sided, double-density
// JV3 disk (40 tracks, 18 sectors a side) with a file of each kind the
// viewer tells apart (a tokenised BASIC program, a load module, texts,
// data), one of which continues in an extension entry.
#include <map>
#include <string>

#include "testkit/image_builders.h"

namespace vorlip::testing {

struct DemoDisk {
  Bytes image;
  std::map<std::string, Bytes> files;  // NAME.EXT: what copying that file out gives
};

DemoDisk BuildDemoDisk();

}  // namespace vorlip::testing
