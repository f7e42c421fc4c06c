#pragma once
// `extract`: every entry of many images, each image into a folder of its own.
#include "cli/arguments.h"

namespace vorlip::cli {

// Runs `extract`; returns the exit status (0 only when every image was
// listed fully and every file written).
int Extract(const Arguments& a);

}  // namespace vorlip::cli
