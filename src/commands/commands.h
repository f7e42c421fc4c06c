#pragma once
// The two user commands and where each ends on a run-time failure.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "state/messages.h"
#include "state/state.h"
#include "state/window.h"

namespace vorlip {

class ReplaceBatch;
class WrittenFiles;

enum class OpenOutcome {
  Cancelled,       // the open dialog was cancelled; nothing changed
  Listed,          // the listing ran to its end
  PartialListing,  // the listing stopped at a missing or unmarked sector
  Rejected,        // the real-disk or no-header message was shown
  OpenError,       // the open-error message was shown
  SilentEnd,       // ended without a listing and without a message of its own
  // Listed, but no record of the listing is a file: no directory of a
  // layout this program reads.  The Open command itself reports such a
  // listing as listed (and sets OpenResult::noDirectory); the command line
  // reports it so.
  NoDirectory,
};

// The reading that produced what the window shows of an image.
inline constexpr const char* kStandardReading = "standard";
inline constexpr const char* kOtherToolsDmkReading = "dmk-other-tools";
inline constexpr const char* kImdReading = "imd";
inline constexpr const char* kDumpReading = "headerless-dump";
// The row that decodes an HFE file's tracks; what it shows is read by one
// of the two DMK readings, which the result names.
inline constexpr const char* kHfeReading = "hfe";
inline constexpr const char* kCpmReading = "cpm";

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::SilentEnd;
  std::string error;  // SilentEnd: the run-time failure or the probe that failed; OpenError: why
  std::string reading = kStandardReading;
  std::vector<std::string> changes;  // the rules of that reading that changed something
  // SilentEnd: what the failure was, and the number it concerns.
  FailureKind failureKind = FailureKind::Other;
  long long failureNumber = 0;
  // Listed (fully or in part), but no record of the listing is a file.
  bool noDirectory = false;
};

// File -> Open.
OpenResult OpenCommand(State& s, Window& w);

enum class CopyOutcome {
  NothingToDo,  // no image, no selection, or an entry outside the directory
  ReadFailed,   // the extraction failed; its message was shown
  Cancelled,    // the save dialog was cancelled; nothing written
  Saved,
  Declined,     // the file exists and the overwrite question was answered No
  SaveFailed,   // SaveAsFile showed its failure message
  AlreadyThere, // the command line's copies: the file was there with these bytes; left as it was
};

struct CopyResult {
  CopyOutcome outcome = CopyOutcome::NothingToDo;
  std::string error;
  // ReadFailed, and NothingToDo with an error: what the failure was.
  FailureKind failureKind = FailureKind::Other;
  long long failureNumber = 0;
  std::string path;  // the file written or declined
  long long bytes = 0;     // the bytes written (or that would have been)
  long long gathered = 0;  // the bytes the extraction gathered, whole sectors
  int damaged = 0;         // sectors gathered (as read) that are not sound
  std::optional<long long> size;  // the entry's exact size, when measured
  std::string keptPath;  // a file of the same run that had the name first and kept it, if any
  bool reshaped = false;    // CopyOptions::reshape was asked what to write
  std::string writtenAs;    // what it wrote instead of the file's bytes; empty: the bytes
  std::string shapeError;   // why it wrote the bytes after all; empty when it had no reason
  bool held = false;     // Saved: a replacement held in the options' batch, in place once it is flushed
  std::vector<int32> salvaged;  // CopyOptions::salvage: the logical sectors filled, in file order
};

// "Copy File to PC Folder".
CopyResult CopyCommand(State& s, Window& w);

// What the command line asks of a copy beyond the window's.
struct CopyOptions {
  bool exact = false;                   // cut the file at the entry's exact size
  std::optional<std::string> saveName;  // the file's name in the folder, instead of the entry's own
  // True for a file that is never replaced, beside the image itself (the
  // other images of a run).
  std::function<bool(const std::filesystem::path&)> neverReplace;
  // The files of the run, shared by its threads: one of them is never
  // replaced, the file takes the name `otherName` gives instead (asked
  // again while that one is taken by the run too).  Without `otherName`
  // the save fails.
  WrittenFiles* written = nullptr;
  std::function<std::string()> otherName;
  // Asked after the gathering, with the entry's exact size when measured:
  // it may put other bytes in filebuf[0 .. fpb-1] (and set fpb), and says
  // so in `writtenAs`, or why it left them in `shapeError`.  When it wrote
  // something else, `exact` does not cut it.
  struct Reshaped {
    std::string writtenAs;
    std::string shapeError;
  };
  std::function<Reshaped(State&, std::optional<long long> size)> reshape;
  // Replacements are held in this batch, when given (see ReplaceBatch):
  // such a copy ends Saved and `held`, and `placed` is told at the batch's
  // flush whether the file took its name ("") or why not.
  ReplaceBatch* batch = nullptr;
  std::function<void(const std::string& reason)> placed;
  // A file that is there already, not the run's own, with exactly the bytes
  // the copy would write, is left as it is, nothing asked: AlreadyThere.
  // It is the run's from then on (with `written`), as a file written is.
  bool sameBytesAreDone = false;
  // Sectors of the file that are not on the image are filled (kSalvageFill)
  // instead of ending the copy; CopyResult::salvaged names them.
  bool salvage = false;
};

// The same Copy command, measuring the entry's exact size after the
// extraction, and cutting the file there when asked; unless `reshape`
// wrote something else, the file is never longer than what was gathered.
CopyResult CopyCommand(State& s, Window& w, const CopyOptions& options);

// Loads the open file, identifies it, scans its geometry, locates the
// directory and lists it.  Raises RunTimeFailure where the analysis fails.
AnalysisEnd AnalyseDisk(State& s, Window& w);

}  // namespace vorlip
