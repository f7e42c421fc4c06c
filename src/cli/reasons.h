#pragma once
// Why a command line run failed, in words a user understands.  The core's
// failure texts name its fields and tables ("read past the end of diskbuf
// at offset 9"); scripts keep reading those in the JSON `error`, people get
// these.
#include <string>

#include "state/state.h"

namespace vorlip::cli {

// Why the file at `path` could not be opened as an image, from the reason
// the opening gave: a folder is called one.
std::string OpenFailureReason(const std::string& path, const std::string& reason);

// What stopped an analysis that ended without a listing, from the failure
// text and what the record had learnt when it stopped.
std::string AnalysisFailureReason(const State& s, const std::string& failure);

// Why an entry could not be read, from the extraction's failure text.
std::string CopyFailureReason(const std::string& failure);

}  // namespace vorlip::cli
