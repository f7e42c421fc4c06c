#pragma once
// What a listed directory record is.  The listing shows every record whose
// status byte is not 0x00 or 0x90; of those, in the 32-byte entries:
//   - bit 0x80 marks an extension record (the continuation of a file's
//     extents; freed ones keep the bit and often a name of zero bytes);
//   - without 0x80, bit 0x10 clear is a record not in use;
//   - 0x10 set and 0x80 clear is a file, unless its name holds bytes
//     outside the printable set (0x20-0x7E, the first name byte not a
//     blank) or its extents leave the disk (a track or sector the geometry
//     does not have, more extents than an entry holds, a record count above
//     32767 or above the disk's sectors): then it is implausible.
// The 48-byte entries list only records in use; each is a file or
// implausible by the same tests.
#include <cstdint>

#include "image/image.h"
#include "state/state.h"

namespace vorlip {

// Label and DateStamp: the CP/M directory's disk label and date-stamp entries.
enum class EntryClass { File, Extension, Free, Implausible, Label, DateStamp };

// "file", "extension", "free", "implausible", "label", "date_stamp".
const char* EntryClassName(EntryClass c);

// The class the status byte and the 11 name and extension bytes give
// (File where only the extents can tell an implausible record).
EntryClass ClassByBytes(int status, const std::uint8_t* nameAndExtension, bool fortyEightByteEntries);

// What a listed entry (List1's and List2's item data) is, and how many of
// the sectors its extraction would gather are not sound (files and
// implausible records the walk could follow; 0 for the others).
struct EntryCheck {
  EntryClass kind = EntryClass::Implausible;
  int sectors = 0;  // sectors met by the walk
  int damaged = 0;  // of those, not sound
};
// Found without any message box; the record's fields are as they were
// before (the locator fields, spg, extents, dirsec).  The soundness of
// each sector is taken from `known` where it holds it.
EntryCheck CheckListedEntry(State& s, std::int32_t sector, std::int32_t slot, const SoundnessMap* known = nullptr);

// The class alone, without the soundness of the sectors.
EntryClass ClassOfListedEntry(State& s, std::int32_t sector, std::int32_t slot);

// True when a record of the listing (List1 and List2) is a file: the
// directory read is one of a layout this program reads.  The record's
// fields are as they were before.
bool ListsAFile(State& s);

}  // namespace vorlip
