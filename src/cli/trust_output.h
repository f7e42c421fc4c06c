#pragma once
// What dir, copy and extract say of the records they pass over (those that
// are not files) and of damaged sectors.
#include <string>
#include <vector>

#include "commands/commands.h"
#include "image/image.h"
#include "state/state.h"

namespace vorlip::cli {

// The list indexes of `chosen` whose records are files, in order (all of
// them with `allEntries`); `passedOver` counts the others.
std::vector<int> FilesAmong(State& s, const std::vector<int>& chosen, bool allEntries, int& passedOver);

// The outcome the command line reports: a listing without a file is no
// directory of a known layout, unless `allEntries` asks for every record.
void ReportNoDirectory(OpenResult& r, bool allEntries);

// "3 records that are not files passed over; --all-entries shows them"
// (`verb` "shows" or "copies"); "" for none.
std::string PassedOverLine(int count, const char* verb);

// "2 files hold damaged sectors; 7 damaged sectors on the disk".
std::string DamagedLine(int files, std::size_t sectors);

// The damaged sectors as a JSON array of {"track", "side", "sector", "why"}.
std::string DamagedJson(const std::vector<DamagedSector>& damaged);

}  // namespace vorlip::cli
