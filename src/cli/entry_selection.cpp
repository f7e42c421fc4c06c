/*
 * Turns the operands after the first, which is the image, into list indexes; with a.all set they
 * are not looked at and the whole listing is taken.
 */
#include "cli/entry_selection.h"

#include <algorithm>
#include <string>

#include "cli/entry_names.h"
#include "cli/print.h"
#include "cli/text.h"

namespace vorlip::cli {

std::optional<std::vector<int>> SelectEntries(State& s, const Arguments& a) {
  const int n = s.List1.ListCount();
  std::vector<int> chosen;
  if (a.all) {
    for (int i = 0; i < n; ++i) chosen.push_back(i);
    return chosen;
  }
  bool ok = true;
  for (std::size_t k = 1; k < a.operands.size(); ++k) {
    std::string problem;
    if (std::optional<int> index = FindEntry(s, a.operands[k], problem)) {
      // An entry named twice (by index and by name) is copied once.
      if (std::find(chosen.begin(), chosen.end(), *index) == chosen.end()) chosen.push_back(*index);
    } else {
      Err(PrintableFromUtf8(a.operands[0]) + ": " + problem);
      // The loop goes on after a bad name so that one run reports them all, though a single one
      // refuses the whole selection.
      ok = false;
    }
  }
  if (!ok) return std::nullopt;
  return chosen;
}

}  // namespace vorlip::cli
