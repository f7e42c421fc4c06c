#pragma once
// The numbers of the three containers, named once.  Each container's file
// (jv1.cpp, jv3.cpp, dmk.cpp) describes its layout in its opening comment.
#include "state/checked.h"

namespace vorlip {

inline constexpr int kSectorSize = 256;

// JV1: no header; the first sector starts with these three bytes.
inline constexpr int kJv1Signature[3] = {0x00, 0xFE, 0x11};
inline constexpr int kJv1SectorsPerTrack = 10;
inline constexpr wide kJv1TrackBytes = kJv1SectorsPerTrack * kSectorSize;

// JV3: the sector header table, then the data.
inline constexpr int kJv3HeaderEntries = 2901;
inline constexpr wide kJv3DataStart = 8704;
inline constexpr int kJv3FreeEntry = 0xFF;
inline constexpr int kJv3DoubleDensity = 0x80;  // flag bits
inline constexpr int kJv3DirectoryMark = 0x20;
inline constexpr int kJv3SideOne = 0x10;
inline constexpr int kJv3CrcError = 0x08;

// DMK: the header, and the two track-record lengths the reader accepts.
inline constexpr wide kDmkHeaderSize = 16;
inline constexpr int kDmkDoubleDensityTrack = 6400;
inline constexpr int kDmkSingleDensityTrack = 3264;
// Bytes 12-15 of the header on an image made for reaching real disks.
inline constexpr int kDmkRealDiskSignature[4] = {0x78, 0x56, 0x34, 0x12};
// Data address marks: an ordinary sector, and the two that carry the
// directory mark.
inline constexpr int kDmkDataMark = 0xFB;
inline constexpr int kDmkDirectoryMark = 0xFA;
inline constexpr int kDmkDeletedMark = 0xF8;
// The ID address mark, and the three sync bytes before every address mark
// of a double-density sector, which its CRCs include.
inline constexpr int kDmkIdMark = 0xFE;
inline constexpr int kDmkSyncByte = 0xA1;
// The fourth data mark, ordinary data to the reading of other tools' files.
inline constexpr int kDmkOtherDataMark = 0xF9;

inline constexpr bool IsDmkDirectoryMark(int byte) { return byte == kDmkDeletedMark || byte == kDmkDirectoryMark; }
inline constexpr bool IsDmkDataMark(int byte) { return byte == kDmkDataMark || IsDmkDirectoryMark(byte); }

// Distance from a sector's ID address mark to its data address mark on a
// DMK track of `trackLength` bytes: 44 on double-density tracks, else 24.
inline constexpr int16 DmkDataMarkDistance(wide trackLength) { return trackLength == kDmkDoubleDensityTrack ? 44 : 24; }

}  // namespace vorlip
