#include "cli/find_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/archive_operands.h"
#include "cli/console_window.h"
#include "cli/entry_names.h"
#include "cli/image_inputs.h"
#include "cli/listing_output.h"
#include "cli/name_pattern.h"
#include "cli/open_report.h"
#include "cli/ordered_workers.h"
#include "cli/print.h"
#include "cli/text.h"
#include "cli/trust_output.h"
#include "commands/commands.h"
#include "dos/dos.h"

namespace vorlip::cli {

namespace {

struct Match {
  int index = 0;
  std::string name;  // NAME/EXT, Latin-1
  // Empty when the entry has no facts or they give no size; shown as "?" in plain lines and null
  // in JSON.
  std::optional<long long> size;
};

// The files (not the other listed records) whose names match.
std::vector<Match> Matches(State& s, const std::string& pattern) {
  std::vector<int> all(static_cast<std::size_t>(s.List1.ListCount()));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  int passedOver = 0;
  std::vector<Match> found;
  for (const int i : FilesAmong(s, all, false, passedOver)) {
    bool hit = false;
    // One matching form is enough, and an entry that matches in several forms is still added once.
    for (const std::string& form : EntryNameForms(s, i)) hit = hit || MatchesPattern(pattern, form);
    if (!hit) continue;
    Match m{i, ShownName(s.List1.Text(i)), std::nullopt};
    if (std::optional<EntryFacts> facts = ListedEntryFacts(s, s.List1.ItemData(i), s.List2.ItemData(i)))
      m.size = facts->size;
    found.push_back(std::move(m));
  }
  return found;
}

std::string JsonLine(const State& s, const std::string& image, const OpenResult& r, const ConsoleWindow& w,
                     const std::vector<Match>& found) {
  std::string out = "{\"image\": ";
  AppendJsonString(out, ValidUtf8(image));
  out += ", \"outcome\": \"";
  out += OutcomeName(r.outcome);
  out += "\"";
  AppendOpenError(out, s, image, r, w.Messages());
  out += ", \"matches\": [";
  for (std::size_t k = 0; k < found.size(); ++k) {
    out += k ? ", " : "";
    out += "{\"index\": " + std::to_string(found[k].index) + ", \"name\": ";
    AppendJsonString(out, Utf8FromLatin1(found[k].name));
    out += ", \"size\": " + (found[k].size ? std::to_string(*found[k].size) : std::string("null")) + "}";
  }
  return out + "]}\n";
}

// The JSON of an operand that is not taken as an image.
std::string RefusedJson(const Input& in) {
  std::string out = "{\"image\": ";
  AppendJsonString(out, ValidUtf8(in.path));
  out += ", \"outcome\": \"open_error\", \"error\": ";
  AppendJsonString(out, ValidUtf8(in.refusal));
  return out + ", \"detail\": null, \"matches\": []}\n";
}

// One image's part of the run, made by a worker and printed in turn.
struct FindJob {
  std::string out;
  std::vector<std::string> problems;  // for standard error, after `out`
  bool matched = false;
};

void FindInImage(const Arguments& a, const std::string& pattern, const Input& in, FindJob& job) {
  const std::string shown = PrintableFromUtf8(in.path);
  if (!in.refusal.empty()) {
    if (a.json) job.out = RefusedJson(in);
    job.problems.push_back(shown + ": not opened: " + in.refusal);
    return;
  }
  State s;
  const ArchiveOperand archived = ResolveArchiveOperand(in.path, s);
  if (!archived.problem.empty() || !archived.several.empty()) {
    const Input refused{in.path, archived.problem.empty() ? "the archive names none of its images" : archived.problem};
    if (a.json) job.out = RefusedJson(refused);
    job.problems.push_back(shown + ": not opened: " + refused.refusal);
    return;
  }
  ConsoleWindow w(archived.archive ? archived.open : in.path, ".", false, false);
  OpenResult r = OpenCommand(s, w);
  ReportNoDirectory(r, false);
  const std::vector<Match> found = Matches(s, pattern);
  job.matched = !found.empty();
  if (a.json) {
    job.out = JsonLine(s, in.path, r, w, found);
  } else if (!a.quiet) {
    for (const Match& m : found)
      job.out += shown + ": " + PrintableFromLatin1(m.name) + " " + (m.size ? std::to_string(*m.size) : "?") + "\n";
  }
  job.problems = OpenProblems(s, in.path, r, w);
}

}  // namespace

// The images are read on the worker pool and printed in their order, by
// one worker: finding reads only an image's directory, a fraction of a
// millisecond, and more workers (each with buffers of its own to fault in)
// made a run over 148 images slower, not faster.
int Find(const Arguments& a) {
  const std::string& pattern = a.operands[0];
  if (const std::string problem = PatternProblem(pattern); !problem.empty()) return Usage(problem);
  const std::vector<Input> inputs =
      ImageInputs(std::vector<std::string>(a.operands.begin() + 1, a.operands.end()), a.recursive);
  std::vector<FindJob> jobs(inputs.size());
  bool any = false;
  RunInOrder(
      inputs.size(), 1, [&](std::size_t n) { FindInImage(a, pattern, inputs[n], jobs[n]); },
      [](std::size_t) {},
      [&](std::size_t n) {
        FindJob job = std::move(jobs[n]);
        any = any || job.matched;
        Out(job.out);
        std::fflush(stdout);
        for (const std::string& problem : job.problems) Err(problem);
      });
  return any ? 0 : 1;
}

}  // namespace vorlip::cli
