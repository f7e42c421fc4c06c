#include <filesystem>

#include "commands/commands.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "state/file_path.h"

namespace vorlip {

CopyResult CopyCommand(State& s, Window& w) {
  CopyResult result;
  if (s.openflag == 0 || s.List1.ListIndex < 0) return result;
  try {
    s.secnum = s.List1.ItemData(s.List1.ListIndex);
    if (s.secnum < s.dirstartsec || s.secnum > s.direndsec) return result;
    try {
      CopyFileData(s, w);
    } catch (const RunTimeFailure& failure) {
      // Nothing half-read is ever saved.
      w.ShowMessage(messages::CopyReadFailed());
      return {CopyOutcome::ReadFailed, failure.what(), "", 0};
    }

    std::optional<std::string> chosen = w.ShowSaveDialog({kSaveFilter, 2, s.Copyfilename});
    if (!chosen) return {CopyOutcome::Cancelled, "", "", 0};
    s.Filename = s.Copyfilename;
    // The file always takes the entry's own name, in the folder the dialog confirmed.
    std::filesystem::path target = PathFromText(*chosen).parent_path() / PathFromText(SafeFileName(s.Filename));
    result.path = TextFromPath(target);
    result.bytes = static_cast<long long>(s.fpb);
    std::error_code ec;
    if (!s.imagepath.empty() && std::filesystem::equivalent(target, PathFromText(s.imagepath), ec)) {
      w.ShowMessage(messages::SaveFailed());
      return {CopyOutcome::SaveFailed, "the disk image itself is never replaced", result.path, 0};
    }
    SaveResult saved = SaveAsFile(s, w, target);
    switch (saved.outcome) {
      case SaveOutcome::Written: result.outcome = CopyOutcome::Saved; break;
      case SaveOutcome::Declined: result.outcome = CopyOutcome::Declined; break;
      case SaveOutcome::Failed:
        result.outcome = CopyOutcome::SaveFailed;
        result.error = saved.reason;
        break;
    }
  } catch (const RunTimeFailure& failure) {
    return {CopyOutcome::NothingToDo, failure.what(), "", 0};
  }
  return result;
}

}  // namespace vorlip
