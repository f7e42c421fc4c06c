#pragma once
// Where the directory of a headerless dump lies, from the disk's contents
// (a dump keeps no data marks).  See dump_directory.cpp.
#include "state/state.h"

namespace vorlip {

struct DumpDirectory {
  int track = -1;  // -1: none checks out
  int sides = 1;   // 2: it goes on over side 1 of its cylinder
};

// The directory of the disk in `s` (its dump geometry set).  Looks through
// the sector locator alone, shows nothing and changes no field but the
// locator's.
DumpDirectory FindDumpDirectory(State& s);

}  // namespace vorlip
