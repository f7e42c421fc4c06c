#pragma once
// Where the directory of a headerless dump lies, from the disk's contents
// (a dump keeps no data marks).  See dump_directory.cpp.
#include "state/state.h"

namespace vorlip {

// The directory track of the disk in `s` (its dump geometry set), or -1
// when its contents name none that checks out.  Looks through the sector
// locator alone, shows nothing and changes no field but the locator's.
int DumpDirectoryTrack(State& s);

}  // namespace vorlip
