#pragma once
// `view`: what one entry's file holds, in its readable form, on standard
// output.
#include "cli/arguments.h"

namespace vorlip::cli {

int View(const Arguments& a);

}  // namespace vorlip::cli
