#pragma once
// The DOS file system on the image: directory location and variant, the
// summary and listing, file extraction.
#include <functional>
#include <string>

#include "dos/entry.h"
#include "image/image.h"

namespace vorlip {

// How an analysis ended, for callers that report it (the window does not).
enum class AnalysisEnd {
  Rejected,           // real-disk or no-header message shown
  ProbeFoundNothing,  // a marker probe found no third sector on track 0 or 1
  Listed,             // the listing ran to its end
  ListingStopped,     // the listing stopped at a missing or unmarked sector
};

// Last stage of AnalyseDisk: summary texts, sector numbering, Newdos/80
// marker, then ShowDirectory.
AnalysisEnd LocateDirectory(State& s, Window& w, bool jv1Path);

// On a DMK file read by the rules for other tools' files: the directory
// start moved back over marked sectors before it and, for Newdos/80 with
// the marker on `markerTrack` (-1: no marker), the lumps counted from that
// track and the directory taken from its lump (other_tools_directory.cpp).
void PlaceOtherToolsDirectory(State& s, int markerTrack);

// Prints the summary and fills List1/List2; true when it ran to its end.
bool ShowDirectory(State& s, Window& w);

// Gathers the selected entry's file into filebuf[0 .. fpb-1], or only its
// first `sectorLimit` sectors when that is not negative.  A sector the
// locator cannot find is a run-time failure.  Sets unsoundcopied.
void CopyFileData(State& s, Window& w, int sectorLimit = -1);

// The sectors the extraction of the entry in slot `slot` of directory
// sector `sector` gathers, in its order, each handed to `visit`: on the
// 32-byte layout by its logical number (SplitLogicalSector and
// FindSectorQuietly then find it), on the 48-byte layout named in the
// search fields (the number is -1; FindSectorQuietly finds it).  Nothing is
// located or copied.  Raises RunTimeFailure where the extraction would on
// the entry itself (it cannot be read, its extents leave the disk, a count
// beyond 32767).  Without any message box.  Moves spg, extents, dirsec and
// the locator fields as the extraction does.
void VisitEntrySectors(State& s, int16 sector, wide slot, const std::function<void(int32)>& visit);

}  // namespace vorlip
