#pragma once
// `audit`: what a whole archive of images holds, written as a report only.
#include "cli/arguments.h"

namespace vorlip::cli {

// Runs `audit`; returns the exit status (0 when every image was listed
// fully).
int Audit(const Arguments& a);

}  // namespace vorlip::cli
