/*
 * Sorts chosen list entries into files and other records, and words what was passed over or found
 * damaged. FilesAmong supplies the count that PassedOverLine turns into a sentence. With
 * allEntries set, both the filter and the change of outcome are switched off.
 */
#include "cli/trust_output.h"

#include "dos/entry_class.h"

namespace vorlip::cli {

std::vector<int> FilesAmong(State& s, const std::vector<int>& chosen, bool allEntries, int& passedOver) {
  passedOver = 0;
  if (allEntries) return chosen;
  std::vector<int> files;
  for (int i : chosen) {
    // The same index in both lists describes one entry: its sector in List1, its slot in List2.
    if (ClassOfListedEntry(s, s.List1.ItemData(i), s.List2.ItemData(i)) == EntryClass::File)
      files.push_back(i);
    else
      ++passedOver;
  }
  return files;
}

// Changes only the outcome; the list and the other result fields stay as the Open command left
// them.
void ReportNoDirectory(OpenResult& r, bool allEntries) {
  if (r.noDirectory && !allEntries) r.outcome = OpenOutcome::NoDirectory;
}

std::string PassedOverLine(int count, const char* verb) {
  if (count <= 0) return "";
  return std::to_string(count) + (count == 1 ? " record that is not a file" : " records that are not files") +
         " passed over; --all-entries " + verb + (count == 1 ? " it" : " them");
}

std::string DamagedLine(int files, std::size_t sectors) {
  std::string line = files == 0   ? std::string("no file holds")
                     : files == 1 ? std::string("1 file holds")
                                  : std::to_string(files) + " files hold";
  line += " damaged sectors; " + std::to_string(sectors) + (sectors == 1 ? " damaged sector" : " damaged sectors") +
          " on the disk";
  return line;
}

std::string DamagedJson(const std::vector<DamagedSector>& damaged) {
  std::string out = "[";
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    const DamagedSector& d = damaged[i];
    if (i) out += ", ";
    // The name from SoundnessName goes in unescaped, so it must hold no quote, backslash or
    // control character.
    out += "{\"track\": " + std::to_string(d.track) + ", \"side\": " + std::to_string(d.side) +
           ", \"sector\": " + std::to_string(d.sector) + ", \"why\": \"" + SoundnessName(d.why) + "\"}";
  }
  return out + "]";
}

}  // namespace vorlip::cli
