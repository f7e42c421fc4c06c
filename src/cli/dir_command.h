#pragma once
// `dir IMAGE...`: the listing of each image, as the window shows it.
#include "cli/arguments.h"

namespace vorlip::cli {

// Lists each IMAGE in turn: plain (for more than one image, each listing
// under a line "IMAGE:" and apart by an empty line, as ls does; an image
// with nothing to list has only its line on standard error) or as one
// JSON object per image and line.  0 when every image was listed, fully
// or in part.
int Dir(const Arguments& a);

}  // namespace vorlip::cli
