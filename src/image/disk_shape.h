#pragma once
// What is known of a disk whose container a reading has recognised and
// scanned: its type, tracks, sides and the size of its sectors as the
// container records them (see disk_shape.cpp).
#include "state/state.h"

namespace vorlip {

// The disk in `s` after a reading's geometry scan; an unknown sector size
// where the container's bytes cannot tell it.  Changes nothing, never fails.
RecognisedDisk DescribeDisk(const State& s);

}  // namespace vorlip
