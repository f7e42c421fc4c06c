#pragma once
// Disk images for the command-line tests, built with the shared builders.
#include "testkit/image_builders.h"

namespace vorlip::testing {

// JV1, directory on track 17 (entries from logical sector 172), every other
// sector filled with its pattern.  Entries (list order):
//   0 EMPTY/     records 0, no extents (an empty file)
//   1 FILE/DAT   records 3,  sectors 50-52
//   2 PROG/BAS   records 10, sectors 60-69
Bytes GoodJv1();

// JV1 with entries that cannot all be copied, in list order:
//   0 ../../EV/IL  records 1, sector 90 (a name that tries to leave the folder)
//   1 BAD/DAT      an extent on track 90
//   2 DUP/TXT      records 1, sector 70
//   3 DUP/TXT      records 2, sectors 80-81
Bytes AwkwardJv1();

// JV3, 24 tracks of 18 sectors on one side (119296 bytes), with `entries`
// entries (up to 128) SHARE000/DAT... that all hold the same 384 sectors
// (two extents from tracks 1 and 11): 98304 bytes each.
Bytes SharedDataJv3(int entries);

// JV3 with one entry whose name and extension hold bytes above 127, a
// quote, a backslash and control characters.
Bytes Latin1Jv3();
inline const std::string kLatin1Name = "\xC4" "B\"\\\x01" "C  ";
inline const std::string kLatin1Ext = "\xE9" "X\x7F";
// The same with one entry of the name and extension given (as bytes).
Bytes NamedJv3(const std::string& name, const std::string& ext);

// JV3 whose directory sector 174 (track 17, sector 4) has lost its mark:
// the entries of 172 and 173 are listed, the one in 175 is not.
Bytes PartialJv3();

// JV3 whose track 0 lacks sector 2: the marker probe for its third sector
// finds nothing.
Bytes NoThirdSectorJv3();

// DMK, 40 tracks, two sides, 18 double-density sectors, Newdos/80 marker on
// track 0, two entries.
Bytes NewdosDmk();

// JV1 whose entries show every way of giving a size, in list order:
//   0 CUT/DAT    records 8, end-of-file byte 10, one granule (5 sectors, 250-254): the entry says more than its extents hold
//   1 FULL/DAT   records 3, end-of-file byte 0 (768 bytes), sectors 50-52
//   2 NONE/DAT   records 0, end-of-file byte 50, sectors 60-64: no bytes
//   3 PART/DAT   records 3, end-of-file byte 100 (612 bytes), sectors 70-72, status 0x5D (system, invisible, protection 5)
Bytes SizesJv1();

// JV1 whose entries make one save name three times, in list order:
//   0 DUP/TXT  records 1, sector 70
//   1 DUP/TXT  records 2, sectors 80-81
//   2 dup/txt  records 3, sectors 90-92
Bytes CollisionJv1();

// JV1 holding one file of each kind (testkit/content_files.h), by name:
//   PROG/BAS   the sample program, 1 sector, track 5
//   PROG/CMD   the sample module, 3 sectors, track 6
//   NOTES/TXT  the sample text, 1 sector, track 7
//   DUMP/BIN   the sample machine code, 307 bytes (end-of-file byte 51), track 8
//   EMPTY/     no records
//   CUT/BAS    the sample program's first 26 bytes (to "30 IF"), then '!' to the sector's end, track 9
Bytes KindsJv1();

// JV1 whose files' kinds are told by their structure, not their first byte:
//   DIR/SYS    a directory file: an allocation sector (FF first, an
//              auto-command field ending in 00 bytes), the index sector of
//              name hashes and entry sectors; 6 records, track 5
//   DOWN/BAS   a program whose line numbers fall; 1 record, track 6
//   LOAD/CMD   the sample module in a 10-sector extent, 0 records; track 7
//   STORY/TXT  three lines ended by 8D and CR, each sector's tail 00; 3 records, track 8
Bytes StructureKindsJv1();

// DMK whose track 1 records the track number 254 in its first sector ID.
Bytes BadTrackDmk();

// DMK, 80 tracks, two sides, 18 double-density sectors per side, with
// `files` entries (up to 128) of 18 sectors each.
Bytes ManyFilesDmk(int files);

// JV3 of 79 tracks, two sides of 18 double-density sectors (737 KB), every
// sector marked as directory, whose `entries` entries (up to 22,736) are
// all F/DAT, or F0/DAT, F1/DAT ... with `distinct`.  With `failing`, each
// lists one record on track 90, beyond what any disk has, so that every
// copy fails; otherwise each is empty.
Bytes ManyEntriesJv3(int entries, bool failing, bool distinct = false);

// The same JV3, its entries F0/DAT, F1/DAT ... each one record of the
// directory's own sectors, from track 1 to 78 and granule 0 to 5 in turn.
Bytes ManyDataEntriesJv3(int entries);

}  // namespace vorlip::testing
