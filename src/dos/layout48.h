#pragma once
// The 48-byte-entry directory layout, a second DOS family beside the one of
// 32-byte entries.  Its disks have one side of 18 sectors a track, recorded
// numbers F to F+17, granules of 3 sectors.  Track 0 sector F is the boot
// sector (byte 0 = 0xFE, byte 1 = the directory track D).  Track D holds the
// allocation sector (F), the index sector of name hashes (F+1) and sixteen
// entry sectors (F+2 to F+17) of five 48-byte entries each.
//
// These files read that layout: its recognition, its entries, its listing
// and its copy.  They do not read any disk the recognition turns down; those
// go the ordinary way, exactly as before.  All sectors are found through the
// sector locator by the numbers recorded in their IDs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/entry.h"
#include "image/image.h"
#include "state/state.h"
#include "state/window.h"

namespace vorlip {

inline constexpr int kLayout48EntrySize = 48;
inline constexpr int kLayout48EntriesPerSector = 5;
inline constexpr int kLayout48EntrySectors = 16;
inline constexpr int kLayout48SectorsPerTrack = 18;
inline constexpr int kLayout48SectorsPerGranule = 3;
inline constexpr int kLayout48MaxExtents = 13;

// One extent: `granules` granules from granule `granule` of track `track`.
struct Layout48Extent {
  int track = 0;
  int granule = 0;   // X bits 7-5
  int granules = 0;  // X bits 4-0: the count itself, not minus one
  bool operator==(const Layout48Extent&) const = default;
};

// A directory entry as the listing, the copy and the command line use it.
struct Layout48Entry {
  int status = 0;                       // byte 0
  std::string text;                     // name, a blank, extension: 12 characters as stored
  int fullSectors = 0;                  // bytes 20-21: full 256-byte sectors
  int endOfFile = 0;                    // byte 3: bytes used in the last, partial sector (0 = none)
  std::vector<Layout48Extent> extents;  // up to a 0xFF track byte, at most 13

  bool InUse() const { return (status & 0x10) != 0; }
  bool System() const { return (status & 0x40) != 0; }
  bool Invisible() const { return (status & 0x08) != 0; }
  int Protection() const { return status & 0x07; }
  // The sectors the file occupies, the partial last one included.
  int WholeSectors() const { return fullSectors + (endOfFile != 0 ? 1 : 0); }
};

// Decodes the 48 bytes of an entry.
Layout48Entry DecodeLayout48Entry(const std::uint8_t* entry);

// The index sector's byte for an entry: the hash of its 11 name bytes.
int Layout48NameHash(const std::uint8_t* entry);

// The recognition test, through the locator alone and without any message.
// When it passes it sets dir48flag, dir48track, dir48first and the
// directory range (the directory track's logical sectors) and returns true;
// otherwise it changes no field of the record.
bool RecogniseLayout48(State& s);

// Logical number of entry sector j (0 to 15): the List1 item data.
int16 Layout48EntrySectorNumber(const State& s, int j);

// Locates the data of track `track`, side 0, recorded sector `number` (fpa
// at its first byte); false when the sector is missing, has no data mark or
// runs past the image's end.  `w` null: without the locator's message box.
bool FindLayout48Sector(State& s, Window* w, int track, int number);
// The same, a sector that cannot be read being a run-time failure.
void LocateLayout48Sector(State& s, Window* w, int track, int number);

// The entry in slot `slot` of the entry sector whose logical number is
// `sector` (as List1 and List2 hold them).
Layout48Entry ReadLayout48Entry(State& s, Window* w, wide sector, wide slot);

// What the entry in slot `slot` of entry sector `sector` says of its file:
// the exact size is its full sectors x 256 + the end-of-file byte, the
// record count the sectors it occupies.
EntryFacts Layout48Facts(State& s, wide sector, wide slot);

// Fills List1 and List2 with the in-use entries; false when an entry sector
// cannot be read (the listing then stops there).
bool ListLayout48(State& s, Window& w);

// Gathers the selected entry's file into filebuf[0 .. fpb-1], whole sectors
// (only the first `sectorLimit` when that is not negative).
void CopyLayout48File(State& s, Window& w, int sectorLimit = -1);

// VisitEntrySectors (dos.h) on this layout.
void VisitLayout48Sectors(State& s, wide sector, wide slot, const std::function<void(int32)>& visit);

}  // namespace vorlip
