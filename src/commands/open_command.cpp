/*
 * Runs one opening of a disk image, from the file dialog to a filled-in OpenResult. The chosen
 * name goes into the shared State, OpenFile and AnalyseDisk work on that State, and the way the
 * analysis ends becomes the outcome. A RunTimeFailure on the way is turned into a result here, not
 * passed to the caller.
 */
#include "commands/commands.h"
#include "dos/entry_class.h"
#include "image/image.h"

namespace vorlip {

namespace {

OpenOutcome FromAnalysis(AnalysisEnd end) {
  switch (end) {
    case AnalysisEnd::Rejected: return OpenOutcome::Rejected;
    case AnalysisEnd::Listed: return OpenOutcome::Listed;
    case AnalysisEnd::ListingStopped: return OpenOutcome::PartialListing;
    // Leaves the switch for SilentEnd below; OpenCommand then adds the reason to the result.
    case AnalysisEnd::ProbeFoundNothing: break;
  }
  return OpenOutcome::SilentEnd;
}

}  // namespace

OpenResult OpenCommand(State& s, Window& w) {
  OpenResult result;
  bool analysing = false;
  try {
    std::optional<std::string> chosen = w.ShowOpenDialog({kOpenFilter, 2, std::nullopt});
    // Returns before State is touched, so a cancelled dialog leaves the earlier name and lists
    // standing.
    if (!chosen) return {OpenOutcome::Cancelled, "", kStandardReading, {}};
    s.Filename = *chosen;
    const std::string notOpened = OpenFile(s, w, s.Filename);
    const bool opened = static_cast<bool>(s.imagefile);
    if (opened) s.imagepath = s.Filename == s.archivedName && !s.archivedName.empty() ? s.archivedFrom : s.Filename;
    w.SetText(TextBox::TxtFilename, s.Filename);
    s.openflag = 1;
    s.List1.Clear();
    w.ShowLists(s.List1, s.List2);
    // The Copy box named an entry of the list just emptied.
    w.SetText(TextBox::Text1, "");
    // Set before the analysis, which runs even now: if that throws, the handler sees OpenError and
    // keeps this reason.
    if (!opened) result = {OpenOutcome::OpenError, notOpened, kStandardReading, {}};
    // From here on a failure still shows the lists, with whatever the analysis had put in them.
    analysing = true;
    AnalysisEnd end = AnalyseDisk(s, w);
    result.outcome = FromAnalysis(end);
    // The listing stands as it is (every record listed); the result says
    // when none of its records is a file.
    result.noDirectory =
        (result.outcome == OpenOutcome::Listed || result.outcome == OpenOutcome::PartialListing) && !ListsAFile(s);
    if (end == AnalysisEnd::ProbeFoundNothing) {
      result.error = "no sector " + std::to_string(s.SecToFind) + " on track " + std::to_string(s.TrkToFind) +
                     ", side 0, for the Newdos/80 marker";
      result.failureKind = FailureKind::MarkerSectorMissing;
      result.failureNumber = s.TrkToFind;
    }
  } catch (const RunTimeFailure& failure) {
    if (result.outcome != OpenOutcome::OpenError) {
      result.outcome = OpenOutcome::SilentEnd;
      result.error = failure.what();
      result.failureKind = failure.kind();
      result.failureNumber = failure.number();
    }
  }
  // Reached after a caught failure too, so the image is released either way.
  s.imagefile.reset();
  if (s.dmkOtherTools.on) {
    result.reading = kOtherToolsDmkReading;
    result.changes = s.dmkOtherTools.changes;
  }
  // Later tests win: with both imd and cpm set, the reading is kCpmReading.
  if (s.extra.imd) result.reading = kImdReading;
  if (s.extra.dump) result.reading = kDumpReading;
  if (s.cpm) result.reading = kCpmReading;
  if (analysing) w.ShowLists(s.List1, s.List2);
  return result;
}

}  // namespace vorlip
