/*
 * Chooses the sentence for a failed or partial Open or Copy from enum values and from what the
 * state holds. OpenReason is the entry for an Open: by outcome it hands over to the open, analysis
 * or no-directory texts, while CopyFailureReason and OpenVerdict stand on their own. Nothing here
 * changes the state, but the texts read fields such as fileend, dmkflag and recognised, so they
 * must be asked for while the state still describes the image that failed.
 */
#include "commands/failure_reasons.h"

#include <filesystem>

#include "image/formats.h"
#include "state/file_path.h"
#include "state/messages.h"

namespace vorlip {

namespace {

// The smallest header of any container: the DMK header is 16 bytes.
constexpr int kSmallestHeader = 16;

}  // namespace

// The file system is asked first, so a folder is named as one whatever reason the opening gave. A
// failing query counts as no folder and does not throw.
std::string OpenFailureReason(const std::string& path, const std::string& reason) {
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_directory(PathFromText(path), ec)) return "it is a folder";
  return reason.empty() ? "it could not be opened" : reason;
}

std::string AnalysisFailureReason(const State& s, FailureKind kind, long long number, const std::string& detail) {
  switch (kind) {
    case FailureKind::ReadPastImage:
      // A 9-byte file cannot hold even the smallest header, so it is called no disk image; from 16
      // bytes on, the same failure falls through and is told as an image cut short.
      if (s.fileend < kSmallestHeader) return "not a disk image: too short for any header";
      [[fallthrough]];
    case FailureKind::ReadBeforeImage:
      return "the image is cut short: the disk needs bytes beyond its " + std::to_string(s.fileend) + " bytes";
    case FailureKind::TrackBeyondTables:
      // `number` is the track that did not fit, and dmkflag decides whether the sector's ID or its
      // header is named as its source.
      return "track " + std::to_string(number) + " in a sector " + (s.dmkflag == 1 ? "ID" : "header") +
             " is beyond the " + std::to_string(kTrackTableSize) + " this program reads";
    case FailureKind::TooManyTracks:
      return "the DMK image holds " + std::to_string(number) + " tracks, more than the " +
             std::to_string(kTrackTableSize) + " this program reads";
    case FailureKind::Overflow16:
    case FailureKind::Overflow32:
      return "the disk counts more sectors than this program can number (" + std::to_string(number) + ")";
    default: break;
  }
  return detail.empty() ? "no reason given" : detail;
}

std::string CopyFailureReason(FailureKind kind, const std::string& detail) {
  switch (kind) {
    // The 10 is part of the text, unlike the track limits above, which come from kTrackTableSize.
    case FailureKind::ExtentsBeyondTable:
      return "the entry lists more than the 10 extents this program follows";
    case FailureKind::Overflow16: return "an extent reaches beyond the sectors this program can number";
    case FailureKind::ReadPastGathered: return "the extents hold more data than the image itself";
    case FailureKind::ReadPastImage:
    case FailureKind::ReadBeforeImage: return "the entry's data lies beyond the end of the image";
    default: break;
  }
  // Handed on unchanged, so an empty detail gives an empty reason here, where
  // AnalysisFailureReason says "no reason given".
  return detail;
}

std::string NoDirectoryReason(const RecognisedDisk& disk) {
  std::string reason = "no directory of a known layout found";
  if (!disk.Known()) return reason;
  auto count = [](int n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); };
  // Parts that are not known (zero) are left out, and a negative sector size stands for mixed
  // sizes. Type IMD with 40 tracks, 1 side and size -1 gives ": IMD, 40 tracks, 1 side, its
  // sectors are of several sizes".
  reason += ": " + disk.type;
  if (disk.tracks > 0) reason += ", " + count(disk.tracks, "track");
  if (disk.sides > 0) reason += ", " + count(disk.sides, "side");
  if (disk.sectorSize > 0) reason += ", its sectors are " + std::to_string(disk.sectorSize) + " bytes";
  if (disk.sectorSize < 0) reason += ", its sectors are of several sizes";
  return reason;
}

std::string OpenReason(const State& s, const std::string& image, const OpenResult& r,
                       const std::vector<Message>& messages) {
  switch (r.outcome) {
    case OpenOutcome::Listed: return "";
    case OpenOutcome::PartialListing:
      return "the listing stopped at a directory sector that is missing or has no directory mark";
    case OpenOutcome::OpenError: return OpenFailureReason(image, r.error);
    case OpenOutcome::SilentEnd:
      // The probe for the Newdos/80 marker found no 256-byte sector where a
      // directory of a known layout has one, on a disk of other sectors.
      if (r.failureKind == FailureKind::MarkerSectorMissing && s.recognised.Known() &&
          s.recognised.sectorSize != kSectorSize)
        return NoDirectoryReason(s.recognised);
      // Reached also by a missing marker sector when no container was recognised or its sectors
      // have the usual size; the failure's own text then serves.
      return AnalysisFailureReason(s, r.failureKind, r.failureNumber, r.error);
    case OpenOutcome::Cancelled: return "not opened";
    case OpenOutcome::NoDirectory: return NoDirectoryReason(s.recognised);
    case OpenOutcome::Rejected: break;
  }
  // Rejected covers two different messages, so the boxes shown are searched to tell a real-disk
  // image from a file without a header.
  for (const Message& m : messages)
    if (m == messages::RealDisk()) return "a DMK image of a real disk, which holds no disk data to read";
  // A reading beyond the standard one recognised the container.
  if (s.recognised.Known()) return NoDirectoryReason(s.recognised);
  return "not a disk image: it has no header of JV1, JV3 or DMK";
}

// `listed` matters only for a silent end: 12 gives "the listing ended early", 0 gives "not
// listed". A full listing would also fall to the default, so this is to be asked only about images
// not fully listed.
std::string OpenVerdict(const OpenResult& r, int listed) {
  switch (r.outcome) {
    case OpenOutcome::OpenError:
    case OpenOutcome::Cancelled: return "not opened";
    case OpenOutcome::PartialListing: return "listed in part";
    case OpenOutcome::SilentEnd: return listed > 0 ? "the listing ended early" : "not listed";
    default: return "not listed";
  }
}

}  // namespace vorlip
