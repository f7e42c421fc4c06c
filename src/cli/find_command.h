#pragma once
// `find PATTERN IMAGE...`: which images hold an entry of a name.
#include "cli/arguments.h"

namespace vorlip::cli {

// Prints "IMAGE: NAME/EXT SIZE" for every listed file whose NAME/EXT or
// NAME.EXT matches PATTERN (see name_pattern.h), image by image in the
// order given, or one JSON object per image and line.  0 when at least one
// entry matched.
int Find(const Arguments& a);

}  // namespace vorlip::cli
