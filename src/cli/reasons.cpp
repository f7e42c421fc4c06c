/*
 * Turns the core's failure texts into sentences for people by matching how each text begins and
 * lifting out the numbers it carries. Each of the three public functions covers one stage: opening
 * the image, analysing it, reading an entry. The tests run in order and the first match answers. A
 * text that matches none is returned unchanged, so a reworded core failure still reaches the user,
 * but in the core's own terms.
 */
#include "cli/reasons.h"

#include <filesystem>
#include <regex>

namespace vorlip::cli {

namespace {

// The smallest header of any container: the DMK header is 16 bytes.
constexpr int kSmallestHeader = 16;

// The first number in `text` after `prefix`, or "".
std::string NumberAfter(const std::string& text, const std::string& prefix) {
  std::smatch m;
  // `prefix` is regex source, not plain text: callers anchor it with ^ and must escape characters
  // such as "(". With "^track ", a text beginning "track 85" gives "85"; a minus sign is kept.
  const std::regex pattern(prefix + "(-?[0-9]+)");
  return std::regex_search(text, m, pattern) ? m[1].str() : "";
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string OpenFailureReason(const std::string& path, const std::string& reason) {
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as no folder and
  // falls through to the given reason.
  if (!path.empty() && std::filesystem::is_directory(path, ec)) return "it is a folder";
  return reason.empty() ? "it could not be opened" : reason;
}

std::string AnalysisFailureReason(const State& s, const std::string& failure) {
  const bool pastEnd = StartsWith(failure, "read past the end of diskbuf");
  // Must come before the general past-the-end answer, which would match too: a 9-byte file is
  // called too short, a 5000-byte one cut short.
  if (pastEnd && s.fileend < kSmallestHeader) return "not a disk image: too short for any header";
  if (pastEnd || StartsWith(failure, "read before the start of diskbuf")) {
    return "the image is cut short: the disk needs bytes beyond its " + std::to_string(s.fileend) + " bytes";
  }
  // A track number read from the image beyond the track tables (0 to 80).
  std::string track = NumberAfter(failure, "^track ");
  // An index counts as a track number only when the text names one of these two tables; other
  // index failures go on to the tests below.
  if (track.empty() && std::regex_search(failure, std::regex("outside (trkstartsec|secpertrk) ")))
    track = NumberAfter(failure, "^index ");
  if (!track.empty()) {
    return "track " + track + " in a sector " + (s.dmkflag == 1 ? "ID" : "header") +
           " is beyond the 81 this program reads";
  }
  if (std::string tracks = NumberAfter(failure, "^DMK image of "); !tracks.empty())
    return "the DMK image holds " + tracks + " tracks, more than the 81 this program reads";
  if (StartsWith(failure, "16-bit overflow") || StartsWith(failure, "32-bit overflow"))
    return "the disk counts more sectors than this program can number (" + NumberAfter(failure, "\\(") + ")";
  return failure;
}

std::string CopyFailureReason(const std::string& failure) {
  // A regex is needed because the index, which varies, stands between the fixed words.
  if (std::regex_search(failure, std::regex("^index [0-9]+ outside extents")))
    return "the entry lists more than the 10 extents this program follows";
  if (StartsWith(failure, "16-bit overflow"))
    return "an extent reaches beyond the sectors this program can number";
  if (StartsWith(failure, "read past the end of filebuf"))
    return "the extents hold more data than the image itself";
  if (StartsWith(failure, "read past the end of diskbuf") || StartsWith(failure, "read before the start of diskbuf"))
    return "the entry's data lies beyond the end of the image";
  return failure;
}

}  // namespace vorlip::cli
