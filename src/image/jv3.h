#pragma once
// JV3: where each track and sector number lies in the sector header table,
// so that the locator finds a sector without walking the table from its
// start.  The index gives exactly what the walk gives: the first entry with
// the right track, sector and side; when there is none, the mark of the
// last entry with the right track and sector, and the walk's own end (the
// first entry past offset 8704, the end of the file with its message, or a
// read past the end of diskbuf).
#include <cstdint>
#include <memory>
#include <vector>

#include "state/state.h"
#include "state/window.h"

namespace vorlip {

class Jv3Index {
 public:
  // Indexes the header table of the image now in diskbuf.
  static std::shared_ptr<const Jv3Index> Build(const State& s);

  // True while diskbuf and fileend are those the index was built for.
  bool Describes(const State& s) const;

  // FindSector's JV3 search (errflg, fpa, datamarkjv, the message box).
  void Find(State& s, Window* w) const;

 private:
  enum class End { Message, ReadPastEnd, PastTable };
  struct Places {
    std::int16_t first[2] = {-1, -1};  // first entry on side 0 and on side 1
    std::int16_t last = -1;            // last entry of this track and sector
  };

  const std::uint8_t* data_ = nullptr;
  wide size_ = 0;
  int32 fileend_ = 0;
  End end_ = End::PastTable;
  wide endEntry_ = 0;                  // the entry at which a fruitless walk ends
  using SlotTable = std::vector<std::uint16_t, ZeroedAllocator<std::uint16_t>>;
  SlotTable slot_;                     // track * 256 + sector -> places_ index + 1
  std::vector<Places> places_;
  std::vector<std::uint8_t> flags_;    // flags byte of every examined entry
};

// The walk itself, entry by entry from the start of the table: the
// definition the index is held to.
void FindJv3ByWalk(State& s, Window* w);

}  // namespace vorlip
