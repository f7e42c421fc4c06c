// Size and attributes of a 32-byte directory entry.
//
// Size: with the record count c (bytes 20-21) and the end-of-file byte e
// (byte 3, the bytes used in the last sector), the file holds
// (c - 1) * 256 + e bytes when e is not 0, c * 256 when e is 0 (the last
// sector is full), and nothing when c is 0.
//
// Attributes from the status byte: bit 6 system, bit 3 invisible, bits 0-2
// the protection level, the same bits as the 48-byte-entry layout.
#include "dos/entry.h"

namespace vorlip {

namespace {

constexpr int kSystemBit = 0x40;
constexpr int kInvisibleBit = 0x08;
constexpr int kProtectionBits = 0x07;

}  // namespace

EntryFacts DecodeEntryFacts(const ByteBuffer& b, double entry) {
  EntryFacts f;
  f.fileName = StoredFileName(b, entry);
  f.records = StoredRecordCount(b, entry);
  const int endOfFile = b.at(entry + kEntryEndOfFile);
  if (f.records == 0)
    f.size = 0;
  else if (endOfFile == 0)
    f.size = 256LL * f.records;
  else
    f.size = 256LL * (f.records - 1) + endOfFile;
  const int status = b.at(entry + kEntryStatus);
  f.system = (status & kSystemBit) != 0;
  f.invisible = (status & kInvisibleBit) != 0;
  f.protection = status & kProtectionBits;
  return f;
}

}  // namespace vorlip
