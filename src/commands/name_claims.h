#pragma once
// Names given out within one run, so that no file or folder of the run
// takes a name another of the run already took.  Names that differ only in
// case count as the same: they collide on the usual file systems of Windows
// and macOS.
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vorlip {

// `name` (UTF-8) with the letters that the usual case-blind file systems
// take as the same in one case.
std::string FoldedName(const std::string& name);

class NameClaims {
 public:
  // `wanted` (UTF-8) when it is free, else the first free of NAME~2.EXT,
  // NAME~3.EXT ... (the number before the last "."; at the end when
  // `beforeExtension` is false or there is no "."), and claims it.  The
  // numbering of a name goes on where its last claim stopped, so that many
  // claims of one name cost no more than as many of different names.
  std::string Claim(const std::string& wanted, bool beforeExtension);

 private:
  std::unordered_set<std::string> taken_;    // case-folded
  std::unordered_map<std::string, long long> next_;  // case-folded wanted name -> the number to try next
};

}  // namespace vorlip
