#pragma once
// Copying the chosen entries of one open image into a folder, as `copy` and
// `extract` do it: save names unique within the image, the exact size when
// asked, and one report per entry and per image.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_window.h"
#include "cli/content_copy.h"
#include "cli/text_blocks.h"
#include "commands/commands.h"
#include "commands/failure_reasons.h"
#include "commands/save_file.h"
#include "state/state.h"

namespace vorlip::cli {

// AlreadyThere: the file was there with the same bytes, and is counted as
// done, as a written one is.
enum class FileResult { Written, Skipped, Failed, AlreadyThere };

// The copies of one image stop once they have written more than this many
// times the image's size: entries that share their data could otherwise
// fill a disk.
inline constexpr long long kOutputPerImageByte = 64;

struct FileReport {
  int index = 0;
  std::string name;         // as the window shows it (NAME/EXT), Latin-1
  std::string saveName;     // the file's name in the folder
  std::string renamedFrom;  // the entry's own save name, when another entry of the image took it first
  CopyResult copy;
  FileResult result = FileResult::Failed;
  std::string reason;       // skipped or failed: why, in plain words
  bool stopped = false;     // not tried: the image's copies had passed the output limit
};

struct ImageReport {
  std::string image;   // as given
  std::string folder;  // where its files went; empty when nothing was copied
  OpenResult open;
  std::string reason;  // not listed, or listed in part: why, in plain words
  std::vector<Message> messages;
  int listed = 0;
  int passedOver = 0;  // listed records that are not files, not copied
  std::string folderError;  // the image's folder could not be made: why (its files all failed)
  bool json = false;        // the files' JSON objects are kept, for ImageJson

  bool ListedFully() const { return open.outcome == OpenOutcome::Listed; }
  // Fully or in part: a listing that a run-time failure cut short keeps
  // its entries, and they are copied as the window copies them.
  bool Listed() const {
    return ListedFully() || open.outcome == OpenOutcome::PartialListing ||
           (open.outcome == OpenOutcome::SilentEnd && listed > 0);
  }
  // Counts a file's report (and with `json` keeps its object); the report
  // itself is not kept.
  void Add(const FileReport& f);
  int Files() const { return files_; }
  int Count(FileResult r) const { return counts_[static_cast<int>(r)]; }
  // Files written that hold damaged sectors (copied as read).
  int WrittenDamaged() const { return damaged_; }
  // Files written with sectors that are not on the image filled (--salvage).
  int WrittenSalvaged() const { return salvaged_; }
  // Written or already there.
  int Done() const { return Count(FileResult::Written) + Count(FileResult::AlreadyThere); }
  // "stopped before N more entries: ..." for the entries the output limit
  // stopped, or "" when it stopped none.
  std::string StoppedLine() const;
  // The files' JSON objects so far, joined by ", " (with `json`); moved
  // out of the report.
  std::vector<std::string> TakeFilesJson() { return filesJson_.Take(); }

 private:
  int files_ = 0;
  int counts_[4] = {0, 0, 0, 0};
  int damaged_ = 0, salvaged_ = 0, stopped_ = 0;
  std::string firstStopped_;  // the reason of the first entry stopped
  TextBlocks filesJson_;
};

// Copies the entries at the list indexes `chosen` and gives `done` the
// report of each one, in that order; with `limited`, the entries after the
// output limit was passed are not tried (their reports say stopped).  A
// file for which `neverReplace` (when given) is true is not written; a
// file of `runFiles` (the run's) is never replaced, the entry takes the
// next NAME~N.EXT instead; the files written are added to it.  `content`:
// what --text and --trim make of each file; `salvage`: --salvage.  A
// report lives only until `done` has had it.
void CopyEntries(State& s, ConsoleWindow& w, const std::vector<int>& chosen, bool exact, bool limited,
                 const std::function<bool(const std::filesystem::path&)>& neverReplace, WrittenFiles& runFiles,
                 const std::function<void(const FileReport&)>& done, const ContentChoice& content = {},
                 bool salvage = false);

// The plain line of a written file: "wrote PATH (N bytes)" and what it
// should say beyond that; for a file already there, "already there PATH
// (N bytes)".
std::string WroteLine(const FileReport& f);

// The plain line of a file not written (without the program's name).
std::string NotWrittenLine(const FileReport& f);

// The image's report as one JSON object and a line end, in parts to be
// written one after the other (a large report is never copied into one
// string); the files' objects are moved out of `r`.
std::vector<std::string> ImageJsonLine(ImageReport& r);

// Why `folder` cannot take the files: "" when it is a folder (or a link to
// one), else the system's reason in words.
std::string FolderProblem(const std::string& folder);

// The one JSON object of a run whose output folder was refused: the keys of
// an image's report, with the outcome "folder_refused", `error` saying why
// and nothing listed; `image` null when the run has several.
std::string RefusedFolderJson(const std::string& image, const std::string& folder, const std::string& error);

}  // namespace vorlip::cli
