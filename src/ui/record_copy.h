#pragma once
// A copy of the state record for reading an entry beside the commands: the
// viewer extracts from the copy, so selecting an entry changes no field of
// the window's own record (the image file itself is not part of a copy; it
// is closed once an image is loaded).
#include "state/state.h"

namespace vorlip::ui {

State CopyOfRecord(const State& s);

}  // namespace vorlip::ui
