/*
 * Copies the selected directory entry to a PC file: the extraction leaves its bytes in filebuf and
 * their count in fpb, the options may reshape or cut them, and the rest decides under which name
 * they are saved. Both CopyCommand forms run the same steps, the window's with no options at all.
 * A change to fpb has to come before the name loop, because the comparison with a file already
 * there and the reported byte count both rely on it. A RunTimeFailure raised on the way is turned
 * into a CopyResult and does not reach the caller.
 */
#include <filesystem>

#include "commands/commands.h"
#include "commands/same_file.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "state/file_path.h"

namespace vorlip {

namespace {

// The gathered file is at `target` already, and the file there is not one
// the run wrote (that one keeps its name, and the entry takes another).
bool AlreadyThere(const State& s, const std::filesystem::path& target, WrittenFiles* written) {
  // The count is a double, so it is compared only when it is a whole number within filebuf: 1280
  // passes, 1280.5 gives 1280 and is refused. False only means that the ordinary save goes on.
  const wide count = static_cast<wide>(s.fpb);
  if (s.fpb < 0 || static_cast<double>(count) != s.fpb || count > s.filebuf.size()) return false;
  // Equal bytes are not enough when another entry of this run wrote the file; the save then has to
  // find the clash and pick another name.
  if (written && written->Holds(target)) return false;
  if (!HoldsExactly(target, count ? s.filebuf.range(0, count) : nullptr, static_cast<std::size_t>(count)))
    return false;
  // Recording the stamp makes the file the run's own, so a later entry with the same name does not
  // replace it. A file whose stamp cannot be taken still counts as there.
  if (written)
    if (std::optional<FileStamp> stamp = StampOf(target)) written->Add(*stamp);
  return true;
}

// The folder of a file that goes into one of its own (a CP/M user's): made
// when it is not there; "" when it can take the file, else why not.  A link
// or a file of that name is never followed or replaced.
std::string SubfolderProblem(const std::filesystem::path& folder) {
  std::error_code ec;
  // symlink_status looks at the name itself, so a link to a folder is not taken for a folder and
  // ends in the refusal at the bottom.
  const std::filesystem::file_status status = std::filesystem::symlink_status(folder, ec);
  if (std::filesystem::is_directory(status)) return "";
  if (status.type() == std::filesystem::file_type::not_found) {
    if (std::filesystem::create_directory(folder, ec)) return "";
    // Something else, such as another thread of the run, may have made the folder since the first
    // look, so it is looked at again before giving up. The second error code keeps the message of
    // the failed creation in `ec`.
    std::error_code again;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, again))) return "";
    return TextFromPath(folder) + ": " + ec.message();
  }
  return TextFromPath(folder) + " is not a folder (a link there is never followed)";
}

CopyResult RunCopy(State& s, Window& w, const CopyOptions* options) {
  CopyResult result;
  // Fills the shared result and returns a copy of it, so whatever was recorded before the end,
  // such as the path or the damaged count, goes out with the outcome.
  auto ended = [&result](CopyOutcome outcome, std::string error) {
    result.outcome = outcome;
    result.error = std::move(error);
    return result;
  };
  auto failed = [&result, &ended](CopyOutcome outcome, const RunTimeFailure& failure) {
    result.failureKind = failure.kind();
    result.failureNumber = failure.number();
    return ended(outcome, failure.what());
  };
  if (s.openflag == 0 || s.List1.ListIndex < 0) return result;
  try {
    s.secnum = s.List1.ItemData(s.List1.ListIndex);
    // The row's sector must lie inside the directory, both ends included; otherwise the result
    // stays at its default, NothingToDo without an error.
    if (s.secnum < s.dirstartsec || s.secnum > s.direndsec) return result;
    try {
      // The switch lives in the state, which outlasts this copy, so it is turned off again on both
      // the normal and the failing way out.
      s.salvage.on = options && options->salvage;
      CopyFileData(s, w);
      s.salvage.on = false;
    } catch (const RunTimeFailure& failure) {
      s.salvage.on = false;
      // Nothing half-read is ever saved.
      w.ShowMessage(messages::CopyReadFailed());
      return failed(CopyOutcome::ReadFailed, failure);
    }
    result.salvaged = s.salvage.filled;

    // Taken before reshaping and cutting, which may change fpb; `bytes` is set after them.
    result.gathered = static_cast<long long>(s.fpb);
    result.damaged = s.unsoundcopied;
    if (options) {
      // Read once the extraction is over: the lookup moves the locator fields.
      const int32 sector = s.List1.ItemData(s.List1.ListIndex), slot = s.List2.ItemData(s.List1.ListIndex);
      if (std::optional<EntryFacts> facts = ListedEntryFacts(s, sector, slot)) result.size = facts->size;
      if (options->reshape) {
        CopyOptions::Reshaped reshaped = options->reshape(s, result.size);
        result.reshaped = true;
        result.writtenAs = std::move(reshaped.writtenAs);
        result.shapeError = std::move(reshaped.shapeError);
      }
      // The cut only ever shortens. With 1280 bytes gathered, a size of 1100 saves 1100, while a
      // size of 1500 leaves 1280.
      if (options->exact && result.writtenAs.empty() && result.size && *result.size < s.fpb)
        s.fpb = static_cast<double>(*result.size);
    }

    std::optional<std::string> chosen = w.ShowSaveDialog({kSaveFilter, 2, s.Copyfilename});
    if (!chosen) return ended(CopyOutcome::Cancelled, "");
    s.Filename = s.Copyfilename;
    // The file takes the entry's own name (or the one the command line chose),
    // in the folder the dialog confirmed.
    std::string name = options && options->saveName ? *options->saveName : SafeFileName(s.Filename);
    result.bytes = static_cast<long long>(s.fpb);
    // A further round happens only when the run already wrote a file of that name and `otherName`
    // supplies another; each round repeats all the checks for the new target.
    for (;;) {
      const std::filesystem::path target = PathFromText(*chosen).parent_path() / PathFromText(name);
      result.path = TextFromPath(target);
      std::error_code ec;
      // Compares the files themselves, so another spelling of the path or a link to the image is
      // caught too. For a target that does not exist the call gives false through `ec` instead of
      // throwing.
      if (!s.imagepath.empty() && std::filesystem::equivalent(target, PathFromText(s.imagepath), ec)) {
        w.ShowMessage(messages::SaveFailed());
        result.bytes = 0;
        return ended(CopyOutcome::SaveFailed, "the disk image itself is never replaced");
      }
      if (options && options->neverReplace && options->neverReplace(target)) {
        w.ShowMessage(messages::SaveFailed());
        result.bytes = 0;
        return ended(CopyOutcome::SaveFailed, "an image of this run is never replaced");
      }
      if (options && options->sameBytesAreDone && AlreadyThere(s, target, options->written)) {
        result.outcome = CopyOutcome::AlreadyThere;
        break;
      }
      // The parents differ when the name brings a folder of its own: "3/A.TXT" needs folder 3
      // inside the chosen one before the save.
      if (target.parent_path() != PathFromText(*chosen).parent_path()) {
        const std::string problem = SubfolderProblem(target.parent_path());
        if (!problem.empty()) {
          w.ShowMessage(messages::SaveFailed());
          result.bytes = 0;
          return ended(CopyOutcome::SaveFailed, problem);
        }
      }
      SaveResult saved = options ? SaveAsFile(s, w, target, options->written, options->batch, options->placed)
                                 : SaveAsFile(s, w, target);
      // A `break` here leaves only the switch, and the one after it ends the loop; `continue`
      // starts the next round.
      switch (saved.outcome) {
        case SaveOutcome::Written: result.outcome = CopyOutcome::Saved; break;
        case SaveOutcome::Held:
          result.outcome = CopyOutcome::Saved;
          result.held = true;
          break;
        case SaveOutcome::Declined: result.outcome = CopyOutcome::Declined; break;
        case SaveOutcome::Failed:
          result.outcome = CopyOutcome::SaveFailed;
          result.error = saved.reason;
          break;
        case SaveOutcome::TakenByRun:
          // Only the first clash is kept, since later rounds overwrite `path` with each name
          // tried.
          if (result.keptPath.empty()) result.keptPath = result.path;
          if (options->otherName) {
            name = options->otherName();
            continue;
          }
          w.ShowMessage(messages::SaveFailed());
          result.bytes = 0;
          return ended(CopyOutcome::SaveFailed, result.path + " is a file this run wrote");
      }
      break;
    }
  } catch (const RunTimeFailure& failure) {
    // Failures outside the extraction end here, for example one raised while reshaping; path and
    // byte count are cleared so that the result names no file.
    result.path.clear();
    result.bytes = 0;
    return failed(CopyOutcome::NothingToDo, failure);
  }
  return result;
}

}  // namespace

CopyResult CopyCommand(State& s, Window& w) { return RunCopy(s, w, nullptr); }

CopyResult CopyCommand(State& s, Window& w, const CopyOptions& options) { return RunCopy(s, w, &options); }

}  // namespace vorlip
