#pragma once
// The two user commands and where each ends on a run-time failure.
#include <string>

#include "dos/dos.h"
#include "state/messages.h"
#include "state/state.h"
#include "state/window.h"

namespace vorlip {

enum class OpenOutcome {
  Cancelled,       // the open dialog was cancelled; nothing changed
  Listed,          // the listing ran to its end
  PartialListing,  // the listing stopped at a missing or unmarked sector
  Rejected,        // the real-disk or no-header message was shown
  OpenError,       // the open-error message was shown
  SilentEnd,       // ended without a listing and without a message of its own
};

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::SilentEnd;
  std::string error;  // SilentEnd: the run-time failure or the probe that failed; OpenError: why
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
};

struct CopyResult {
  CopyOutcome outcome = CopyOutcome::NothingToDo;
  std::string error;
  std::string path;  // the file written or declined
  long long bytes = 0;
};

// "Copy File to PC Folder".
CopyResult CopyCommand(State& s, Window& w);

// Loads the open file, identifies it, scans its geometry, locates the
// directory and lists it.  Raises RunTimeFailure where the analysis fails.
AnalysisEnd AnalyseDisk(State& s, Window& w);

}  // namespace vorlip
