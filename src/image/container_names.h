#pragma once
// The containers this build reads, by the names the user knows them by,
// in the order they are tried.  A container added to the readings is added
// here too: `vorlip-cli --version` names them.
namespace vorlip {

inline constexpr const char* kContainerNames[] = {"JV1", "JV3", "DMK", "IMD", "headerless sector dumps"};

}  // namespace vorlip
