#pragma once
// A 32-byte directory entry, decoded the same way for every front end:
// 8 entries to a directory sector; byte 0 the status, byte 3 the end-of-file
// byte (bytes used in the last sector, 0 for a full one), 5-12 the name,
// 13-15 the extension, 20-21 the record count (sectors, little-endian), from
// 22 the extent pairs.
#include <cstdint>
#include <optional>
#include <string>

#include "state/state.h"

namespace vorlip {

inline constexpr int kEntrySize = 32;
inline constexpr int kEntriesPerSector = 8;
inline constexpr int kEntryStatus = 0;
inline constexpr int kEntryEndOfFile = 3;
inline constexpr int kEntryName = 5;
inline constexpr int kEntryNameLength = 8;
inline constexpr int kEntryExtension = 13;
inline constexpr int kEntryExtensionLength = 3;
inline constexpr int kEntryRecords = 20;
inline constexpr int kEntryExtents = 22;

// The list text of the entry at `entry`: name, one space, extension.
std::string ListText(const ByteBuffer& b, double entry);

// The entry's file name as the copy takes it: name, ".", extension, with
// every space dropped.
std::string StoredFileName(const ByteBuffer& b, double entry);

// The record count as the entry stores it, 0 to 65535.
int StoredRecordCount(const ByteBuffer& b, double entry);

// What an entry says of its file, in the same terms for every directory
// layout; each layout's decoder fills it.
struct EntryFacts {
  std::string fileName;  // as the copy names the file (StoredFileName)
  int records = 0;       // the record count as stored
  long long size = 0;    // the file's exact length in bytes
  bool system = false;
  bool invisible = false;
  int protection = 0;    // 0 (full access) to 7
  // CP/M: the user (0-15; -1 on every other family), the read-only and
  // archive attributes, and the folder a copy puts the file in ("user1"
  // for user 1 ..., "" for user 0 and every other family).
  int user = -1;
  bool readOnly = false;
  bool archived = false;
  std::string folder;
};

// The facts of the 32-byte entry at `entry` (entry_facts.cpp).
EntryFacts DecodeEntryFacts(const ByteBuffer& b, double entry);

// The facts of a listed entry (List1's item data and List2's, its sector
// and slot), found as the extraction finds the entry but without any
// message box; empty when the entry cannot be read.  It moves the locator
// fields.
std::optional<EntryFacts> ListedEntryFacts(State& s, std::int32_t sector, std::int32_t slot);

// The name as the window shows a list text: the first space becomes "/",
// every later space is dropped.
std::string ShownName(const std::string& listText);

}  // namespace vorlip
