#include "cli/open_report.h"

#include "cli/print.h"
#include "cli/text.h"
#include "commands/failure_reasons.h"
#include "state/messages.h"

namespace vorlip::cli {

void ReportOpen(const State& s, const std::string& image, const OpenResult& r, const ConsoleWindow& w) {
  const std::string shown = PrintableFromUtf8(image);
  if (r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::Rejected) {
    bool said = false;
    for (const Message& m : w.Messages()) {
      if (ExplainedElsewhere(m)) continue;
      // The reason below says what the disk is instead.
      if (r.outcome == OpenOutcome::Rejected && s.recognised.Known() && m == messages::NoHeader()) continue;
      Err(shown + ": " + PrintableFromLatin1(MessageLine(m)));
      said = true;
    }
    if (said || r.outcome == OpenOutcome::Listed) return;
  }
  const std::string reason = OpenReason(s, image, r, w.Messages());
  if (r.outcome == OpenOutcome::PartialListing)
    Err(shown + ": " + reason);
  else
    Err(shown + ": " + OpenVerdict(r, s.List1.ListCount()) + ": " + PrintableFromUtf8(reason));
}

bool WasListed(const OpenResult& r) {
  return r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::PartialListing;
}

}  // namespace vorlip::cli
