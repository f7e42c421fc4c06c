#pragma once
// What differs between the systems the command line runs on.
#include <string>
#include <vector>

namespace vorlip::cli {

// The program's arguments as text: on Windows read wide from the system and
// written as UTF-8 (a file name in any script survives), elsewhere as given.
std::vector<std::string> ArgumentsAsText(int argc, char** argv);

// Standard output and error take the bytes as they are: on Windows the C
// runtime would otherwise write every line break as CR LF.
void WriteStandardStreamsAsBytes();

}  // namespace vorlip::cli
