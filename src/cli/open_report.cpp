/*
 * Puts into words, for standard error, how opening one image went. OpenProblems collects the
 * lines, from the message boxes or from the reason for the outcome, and ReportOpen passes them to
 * Err one by one. An image listed in full with no message left to explain gives no lines.
 */
#include "cli/open_report.h"

#include "cli/print.h"
#include "cli/text.h"
#include "commands/failure_reasons.h"
#include "state/messages.h"

namespace vorlip::cli {

std::vector<std::string> OpenProblems(const State& s, const std::string& image, const OpenResult& r,
                                      const ConsoleWindow& w) {
  std::vector<std::string> lines;
  const std::string shown = PrintableFromUtf8(image);
  if (r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::Rejected) {
    for (const Message& m : w.Messages()) {
      if (ExplainedElsewhere(m)) continue;
      // The reason below says what the disk is instead.
      if (r.outcome == OpenOutcome::Rejected && s.recognised.Known() && m == messages::NoHeader()) continue;
      lines.push_back(shown + ": " + PrintableFromLatin1(MessageLine(m)));
    }
    // A rejected image whose messages were all skipped goes on to the reason below, so a rejection
    // is not passed over in silence.
    if (!lines.empty() || r.outcome == OpenOutcome::Listed) return lines;
  }
  const std::string reason = OpenReason(s, image, r, w.Messages());
  if (r.outcome == OpenOutcome::PartialListing)
    lines.push_back(shown + ": " + reason);
  else
    lines.push_back(shown + ": " + OpenVerdict(r, s.List1.ListCount()) + ": " + PrintableFromUtf8(reason));
  return lines;
}

void ReportOpen(const State& s, const std::string& image, const OpenResult& r, const ConsoleWindow& w) {
  for (const std::string& line : OpenProblems(s, image, r, w)) Err(line);
}

bool WasListed(const OpenResult& r) {
  return r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::PartialListing;
}

}  // namespace vorlip::cli
