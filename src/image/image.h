#pragma once
// Disk image access: loading, identification, geometry scans, sector locator.
#include <cstdio>
#include <filesystem>
#include <string>

#include "state/state.h"
#include "state/window.h"

namespace vorlip {

// How an analysis ended, for callers that report it (the window does not).
enum class AnalysisEnd {
  Rejected,         // real-disk or no-header message shown
  ProbeFoundNothing,// a marker probe found no third sector on track 0 or 1
  Listed,           // the listing ran to its end
  ListingStopped,   // the listing stopped at a missing or unmarked sector
};

// No container this program reads comes near this size; a larger file is
// refused when it is opened.
inline constexpr long long kLargestImage = 32LL << 20;

// Opens `Filename` read-only for AnalyseDisk; shows the open-error message
// and leaves no file open when that fails.  Only a regular file of at most
// kLargestImage bytes is opened, and opening never waits.  Returns why the
// file was not opened ("" when it was).
std::string OpenFile(State& s, Window& w, const std::string& Filename);

// The open of OpenFile: opens `path` for reading without waiting for
// anything (a pipe, a device), then checks the opened file itself.  Null,
// with the reason, unless it is a regular file of at most kLargestImage bytes.
std::FILE* OpenImageFile(const std::filesystem::path& path, std::string& reason);

// Loads the open file, identifies it, scans its geometry, locates the
// directory and lists it.  Raises RunTimeFailure where the analysis fails.
AnalysisEnd AnalyseDisk(State& s, Window& w);

// Stages of AnalyseDisk, in order.
void LoadImage(State& s, Window& w);
enum class Container { JV1, JV3, DMK, Rejected };
Container IdentifyImage(State& s, Window& w);
void SetJv1Geometry(State& s);
void ScanJv3Geometry(State& s);
void ScanDmkGeometry(State& s);

// Reads the ID address mark pointer table of the track record at `start`
// into `table` (bit 15 cleared, at most 31 entries, stopping at a 0 entry);
// returns the number of non-zero entries read.
int ReadPointerTable(const State& s, wide start, FixedTable<int16, kIdamTableSize>& table);

// Sector locator.
void SplitLogicalSector(State& s, int16 L);
void FindSector(State& s, Window& w);
// The same search without any message box (the numbering probe).
void FindSectorQuietly(State& s);

}  // namespace vorlip
