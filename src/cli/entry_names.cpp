/*
 * Turns what a user typed for an entry into a list index, or into a message saying why it gives
 * none. FindEntry takes digits as an index and compares other text with the forms EntryNameForms
 * builds for each listed entry, first as typed, then with ASCII case folded. UserZero may narrow
 * several matches to one, and Suggestion measures edit distance over the same forms when nothing
 * matched. The lists in the state record must already be filled, since both the names and the
 * entry facts are looked up through them.
 */
#include "cli/entry_names.h"

#include <algorithm>
#include <cstddef>

#include "cli/text.h"
#include "commands/save_file.h"
#include "dos/dos.h"

namespace vorlip::cli {

namespace {

bool AllDigits(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// Folds ASCII letters only; the bytes of a multi-byte UTF-8 character pass unchanged, so accented
// letters must match exactly.
std::string Folded(std::string t) {
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

// " (did you mean A, B or C?)" for the closest of the listed names, up to
// three; "" when none is close.
std::string Suggestion(State& s, const std::string& want) {
  const std::string folded = Folded(want);
  // The distance allowed grows with the typed length but is at least 2: 3 characters allow 2, 8
  // allow 4.
  const std::size_t near = std::max<std::size_t>(2, want.size() / 2);
  std::vector<std::pair<std::size_t, int>> close;
  for (int i = 0; i < s.List1.ListCount(); ++i) {
    std::size_t best = near + 1;
    for (const std::string& form : EntryNameForms(s, i)) {
      best = std::min(best, EditDistance(folded, Folded(form)));
      // The name without its extension, as typed without one.
      const std::size_t cut = form.find_first_of("/.");
      // The added 1 ranks a match without extension behind an equally close full name: REDME is 1
      // from README, so README/TXT scores 2, just within the limit for 5 characters.
      if (cut != std::string::npos) best = std::min(best, EditDistance(folded, Folded(form.substr(0, cut))) + 1);
    }
    if (best <= near) close.emplace_back(best, i);
  }
  if (close.empty()) return "";
  // Stable, so equally close names stay in listing order.
  std::stable_sort(close.begin(), close.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> names;
  for (const auto& [d, i] : close) {
    const std::string name = PrintableFromLatin1(ShownName(s.List1.Text(i)));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    if (names.size() == 3) break;
  }
  std::string text = "; did you mean ";
  for (std::size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
  return text + "?";
}

}  // namespace

std::vector<std::string> EntryNameForms(State& s, int index) {
  std::string shown = Utf8FromLatin1(ShownName(s.List1.Text(index)));
  const std::optional<EntryFacts> facts = ListedEntryFacts(s, s.List1.ItemData(index), s.List2.ItemData(index));
  // A CP/M user other than 0 shows as a prefix of the list text.
  std::string user;
  if (facts && facts->user >= 0) {
    user = std::to_string(facts->user) + ":";
    // The prefix is stripped only where the list text has it; the forms with a user are added
    // again below, also for user 0.
    if (shown.compare(0, user.size(), user) == 0) shown = shown.substr(user.size());
  }
  std::vector<std::string> forms{shown};
  std::string dotted = shown;
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  // A blank extension leaves a final dot: README/ becomes README. and then README.
  if (!dotted.empty() && dotted.back() == '.') dotted.pop_back();
  forms.push_back(dotted);
  if (facts) forms.push_back(SafeFileName(facts->fileName));
  if (!user.empty()) {
    // The count is taken first because the loop appends to the vector it reads.
    const std::size_t plain = forms.size();
    for (std::size_t k = 0; k < plain; ++k) forms.push_back(user + forms[k]);
    if (!facts->folder.empty()) forms.push_back(SaveNameOf(*facts));
  }
  return forms;
}

namespace {

// Of several CP/M entries a name without a user gives, the one of user 0.
std::vector<int> UserZero(State& s, const std::vector<int>& matches, const std::string& want) {
  if (!s.cpm || matches.size() < 2 || want.find(':') != std::string::npos) return matches;
  std::vector<int> zero;
  for (int i : matches) {
    const std::optional<EntryFacts> facts = ListedEntryFacts(s, s.List1.ItemData(i), s.List2.ItemData(i));
    if (facts && facts->user == 0) zero.push_back(i);
  }
  // With no entry of user 0, or several, all matches stay and FindEntry reports the name as
  // ambiguous.
  return zero.size() == 1 ? zero : matches;
}

}  // namespace

std::optional<int> FindEntry(State& s, const std::string& want, std::string& problem) {
  const int n = s.List1.ListCount();
  if (AllDigits(want)) {
    // A shown name always holds a "/", so digits alone are an index.
    if (want.size() > 6 || std::stoi(want) >= n) {
      problem = "there is no entry " + want + " (the listing has " + std::to_string(n) + " entries)";
      return std::nullopt;
    }
    return std::stoi(want);
  }
  std::vector<int> exact, anyCase;
  const std::string folded = Folded(want);
  for (int i = 0; i < n; ++i) {
    bool same = false, sameFolded = false;
    for (const std::string& form : EntryNameForms(s, i)) {
      same = same || form == want;
      sameFolded = sameFolded || Folded(form) == folded;
    }
    if (same) exact.push_back(i);
    if (sameFolded) anyCase.push_back(i);
  }
  // Matches in another case count only when no entry has the name exactly as typed.
  const std::vector<int> matches = UserZero(s, exact.empty() ? anyCase : exact, want);
  if (matches.size() == 1) return matches[0];
  if (matches.empty()) {
    problem = "there is no entry named " + PrintableFromUtf8(want) + Suggestion(s, want);
  } else {
    std::string list;
    for (std::size_t m = 0; m < matches.size(); ++m) list += (m ? ", " : "") + std::to_string(matches[m]);
    problem = PrintableFromUtf8(want) + " names several entries (" + list + "); give an index instead";
  }
  return std::nullopt;
}

}  // namespace vorlip::cli
