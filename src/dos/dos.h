#pragma once
// The DOS file system on the image: directory location and variant, the
// summary and listing, file extraction.
#include <cstdint>
#include <string>

#include "image/image.h"

namespace vorlip {

// Last stage of AnalyseDisk: summary texts, sector numbering, Newdos/80
// marker, then ShowDirectory.
AnalysisEnd LocateDirectory(State& s, Window& w, bool jv1Path);

// Prints the summary and fills List1/List2; true when it ran to its end.
bool ShowDirectory(State& s, Window& w);

// Gathers the selected entry's file into filebuf[0 .. fpb-1].  A sector the
// locator cannot find is a run-time failure.
void CopyFileData(State& s, Window& w);

// The name as the window shows a list text: the first space becomes "/",
// every later space is dropped.
std::string ShownName(const std::string& listText);

// The save name of an entry from its 8 name and 3 extension bytes: the name,
// a point, the extension, every space dropped.
std::string SaveName(const std::uint8_t* nameAndExtension);

}  // namespace vorlip
