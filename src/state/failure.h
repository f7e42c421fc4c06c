#pragma once
// The one kind of run-time failure: an index outside a table, a 16- or 32-bit
// overflow, a read outside an image buffer, a failed file operation.  It ends
// the running command where that command says (see commands.h).  Each one
// carries what went wrong as a FailureKind, set where it is raised, and the
// number it concerns (the track, the count, the value that overflowed), so
// that reasons for people are made from those and never from the text; the
// text stays the detail for scripts and logs.
#include <stdexcept>
#include <string>

namespace vorlip {

enum class FailureKind {
  Other,                // raised without a kind of its own
  ReadPastImage,        // a read past the end of the image's bytes
  ReadBeforeImage,      // a read before the start of the image's bytes
  ReadPastGathered,     // a read past the end of the buffer a copy gathers into
  ReadBeforeGathered,   // a read before the start of that buffer
  ReadOutsideBuffer,    // a read outside another byte buffer
  NotWholeNumber,       // a position that is not a whole number
  TrackBeyondTables,    // a track number (an ID's, a header's) beyond the track tables
  TooManyTracks,        // a DMK image of more tracks than the tables hold; number: the tracks
  IdBeyondTable,        // an ID pointer slot beyond the pointer table
  ExtentsBeyondTable,   // an entry lists more extents than the extent table holds
  TableIndex,           // an index outside another fixed table
  ListIndex,            // an index outside a list
  Overflow16,           // a 16-bit overflow; number: the value
  Overflow32,           // a 32-bit overflow; number: the value
  CountBeyond32767,     // a record count beyond 32767
  SectorMissing,        // a sector the file needs is not on the image
  NoDataMark,           // a sector the file needs has no data address mark
  SectorUnreadable,     // a sector of the second directory layout cannot be read
  ExtentBeyondDisk,     // an extent on (or running on to) a track beyond the last; number: the track
  SectorBeyondDisk,     // a sector beyond the image's last sector; number: the sector
  EntryBeyondDirectory, // an entry slot outside the directory sectors
  TrackLength,          // a DMK track length no reading takes; number: the length
  DoubledSector,        // a doubled single-density sector outside what was read
  MarkerSectorMissing,  // the Newdos/80 marker probe found no sector
  ImageTooLarge,        // an image file larger than an image can be; number: its length
  OutOfMemory,          // no memory for the image's buffers; number: the length
  FileOperation,        // a failed file operation (measure, read)
  Internal,             // the analysis asked for something it never asks for
};

class RunTimeFailure : public std::runtime_error {
 public:
  explicit RunTimeFailure(const std::string& reason) : std::runtime_error(reason) {}
  RunTimeFailure(FailureKind kind, const std::string& reason, long long number = 0)
      : std::runtime_error(reason), kind_(kind), number_(number) {}

  FailureKind kind() const { return kind_; }
  long long number() const { return number_; }

 private:
  FailureKind kind_ = FailureKind::Other;
  long long number_ = 0;
};

[[noreturn]] void Fail(const std::string& reason);
[[noreturn]] void Fail(FailureKind kind, const std::string& reason, long long number = 0);

}  // namespace vorlip
