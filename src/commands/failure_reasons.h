#pragma once
// Why an Open or a Copy did not do all it was asked, in words a user
// understands, for every front end alike.  The core's failure texts name its
// fields and tables ("read past the end of diskbuf at offset 9"); scripts
// keep reading those as the detail, people get these.  Made from the
// failure's kind and number and from what the record had learnt, never
// from the wording of a text.
#include <string>
#include <vector>

#include "commands/commands.h"
#include "state/failure.h"
#include "state/state.h"
#include "state/window.h"

namespace vorlip {

// Why the file at `path` could not be opened as an image, from the reason
// the opening gave: a folder is called one.
std::string OpenFailureReason(const std::string& path, const std::string& reason);

// What stopped an analysis that ended without a listing, from the failure
// and what the record had learnt when it stopped; `detail` is the failure's
// text, said as it is where no plainer words are known.
std::string AnalysisFailureReason(const State& s, FailureKind kind, long long number, const std::string& detail);

// Why an entry could not be read, from the extraction's failure.
std::string CopyFailureReason(FailureKind kind, const std::string& detail);

// Why an Open command did not list the image at `image` fully; empty when
// it did.  `messages` are the message boxes the command showed.
std::string OpenReason(const State& s, const std::string& image, const OpenResult& r,
                       const std::vector<Message>& messages);

// "no directory of a known layout found", with the disk's shape where a
// reading recognised its container: ": IMD, 80 tracks, 2 sides, its sectors
// are 512 bytes".
std::string NoDirectoryReason(const RecognisedDisk& disk);

// What became of an image not listed fully, before its reason: "not
// opened", "not listed", "the listing ended early" or "listed in part".
std::string OpenVerdict(const OpenResult& r, int listed);

}  // namespace vorlip
