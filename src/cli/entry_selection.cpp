#include "cli/entry_selection.h"

#include <string>

#include "cli/print.h"
#include "cli/text.h"
#include "dos/dos.h"

namespace vorlip::cli {

namespace {

bool AllDigits(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<std::vector<int>> SelectEntries(const State& s, const Arguments& a) {
  const int n = s.List1.ListCount();
  std::vector<int> chosen;
  if (a.all) {
    for (int i = 0; i < n; ++i) chosen.push_back(i);
    return chosen;
  }
  bool ok = true;
  for (std::size_t k = 1; k < a.operands.size(); ++k) {
    const std::string& want = a.operands[k];
    if (AllDigits(want)) {
      // A shown name always holds a "/", so digits alone are an index.
      if (want.size() > 6 || std::stoi(want) >= n) {
        Err("there is no entry " + want + " (the listing has " + std::to_string(n) + " entries)");
        ok = false;
      } else {
        chosen.push_back(std::stoi(want));
      }
      continue;
    }
    std::vector<int> matches;
    for (int i = 0; i < n; ++i)
      if (Utf8FromLatin1(ShownName(s.List1.Text(i))) == want) matches.push_back(i);
    if (matches.empty()) {
      Err("there is no entry named " + want);
      ok = false;
    } else if (matches.size() > 1) {
      std::string list;
      for (std::size_t m = 0; m < matches.size(); ++m)
        list += (m ? ", " : "") + std::to_string(matches[m]);
      Err(want + " names several entries (" + list + "); give an index instead");
      ok = false;
    } else {
      chosen.push_back(matches[0]);
    }
  }
  if (!ok) return std::nullopt;
  return chosen;
}

}  // namespace vorlip::cli
