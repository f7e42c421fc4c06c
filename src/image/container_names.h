#pragma once
// The containers this build reads, by the names the user knows them by,
// in the order they are tried.  A container added to the readings is added
// here too: `vorlip-cli --version`, both programs' help and the window's
// title name them.
#include <string>

namespace vorlip {

inline constexpr const char* kContainerNames[] = {"JV1", "JV3", "DMK", "IMD", "HFE", "headerless sector dumps"};

// "JV1, JV3, DMK, IMD, HFE, headerless sector dumps".
inline std::string ContainerList() {
  std::string list;
  for (const char* name : kContainerNames) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

}  // namespace vorlip
