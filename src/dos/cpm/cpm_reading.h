#pragma once
// The CP/M reading of an image, on the record every front end shares: the
// disk recognised on the container's sectors, its summary and listing, and
// what the listing, the copy and the trust report ask of a listed record
// (List1's item data: the record's index).
#include <optional>

#include "dos/entry.h"
#include "dos/entry_class.h"
#include "state/state.h"
#include "state/window.h"

namespace vorlip {

// Reads the image in diskbuf (as loaded) as a CP/M disk: its container's
// sectors (IMD, DMK, JV3, else a dump of one of the shapes), the parameter
// set, the directory.  When one is recognised it prints the summary, fills
// List1 and List2 and returns true, the image's bytes moved from diskbuf
// into the disk's sector map; otherwise it changes nothing.
bool ReadCpm(State& s, Window& w);

// What a listed record says of its file (s.cpm set).
EntryFacts CpmFacts(const State& s, wide record);

// Its class and the sectors a copy would gather (damaged ones counted).
EntryCheck CheckCpmRecord(const State& s, wide record);

// Gathers the record at s.secnum into filebuf[0 .. fpb-1]: a file's records
// of 128 bytes (only the first 2 x `sectorLimit` when that is not
// negative), another record's 32 directory bytes.
// A record whose sector the image does not hold is a run-time failure.
void CopyCpmFile(State& s, int sectorLimit);

}  // namespace vorlip
