#pragma once
// The reading of DMK files written by other tools, for the files the
// standard reading gives nothing on (see dmk_other_tools.cpp).
#include <array>
#include <cstdint>
#include <vector>

#include "state/state.h"

namespace vorlip {

// Names of the reading's rules, in the order they apply, as the command
// line reports the ones that changed something on a disk.
namespace other_tools_rule {
inline constexpr const char* kTrackLength = "track-length";
inline constexpr const char* kDoubledIds = "doubled-ids";
inline constexpr const char* kDataMarkWindow = "data-mark-window";
inline constexpr const char* kBlankBacks = "blank-backs";
inline constexpr const char* kNumberingByRecord = "numbering-by-record";
inline constexpr const char* kDensityFromPointers = "density-from-pointers";
inline constexpr const char* kDirectoryRunBack = "directory-run-back";
inline constexpr const char* kNewdosLumpsFromTrack = "newdos-lumps-from-track";
inline constexpr const char* kNewdosDirectoryByLump = "newdos-directory-by-lump";
}  // namespace other_tools_rule

// Records that `rule` changed something (once per rule; the list in the
// order of the rules above).
void NoteOtherToolsChange(State& s, const char* rule);

// The DMK structure of a file whose track length the standard reading does
// not know: header byte 0 is 0x00 or 0xFF, the track length L in bytes 2-3
// is above 128 and at most 16384, the file after the 16-byte header is a
// positive whole number of records of L bytes, and the first pointer of
// record 0 (bit 15 cleared) lies in 128 .. L-1 and leads to a 0xFE byte.
bool PassesDmkStructureTest(const State& s);

// The container fields and the geometry of the image in diskbuf, read by
// the rules for other tools' files; turns dmkOtherTools on.  Rewrites, in
// diskbuf, each single-density sector stored with every byte doubled so
// that its 256 data bytes follow its data mark as on any other sector.
// With `rewritten`, each rewritten run is noted there as it was before
// (before it is rewritten), for PutBackRewritten.
struct RewrittenBytes {
  wide at = 0;
  std::array<std::uint8_t, 256> was{};
};
void ScanDmkOtherTools(State& s, std::vector<RewrittenBytes>* rewritten = nullptr);

// Puts the bytes noted by ScanDmkOtherTools back into diskbuf, the last
// rewritten first: diskbuf is then as it was before the scan.
void PutBackRewritten(State& s, const std::vector<RewrittenBytes>& rewritten);

// FindSector's DMK search on such a disk.
void FindDmkOtherTools(State& s);
// The same through a record's IDs by number, as FindDmkBy; `ids.first`
// holds -2 for every number of a record whose table it could not take.
struct DmkRecordIds;
void FindDmkOtherToolsBy(State& s, DmkRecordIds& ids);

}  // namespace vorlip
