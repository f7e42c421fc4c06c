// JV3: a table of 2901 three-byte sector headers (track, sector number,
// flags) from offset 0, then the sector data from offset 8704 in table order.
// Flags: 0x80 double density, 0x20 directory mark, 0x10 side 1.
#include "image/jv3.h"

#include "image/formats.h"
#include "image/image.h"
#include "state/messages.h"

namespace vorlip {

namespace {

constexpr int kEntries = kJv3HeaderEntries;
constexpr wide kDataStart = kJv3DataStart;
constexpr int kFree = kJv3FreeEntry;

struct Entry {
  int track, sector, flags;
  int side() const { return (flags & kJv3SideOne) ? 1 : 0; }
};

// Kept out of line so that ReadEntry stays small enough to inline into the walks.
[[noreturn, gnu::noinline]] void TrackOutsideTables(int track) {
  Fail(FailureKind::TrackBeyondTables, "track " + std::to_string(track) + " outside the track tables (0 to 80)", track);
}

// Both scans use the track number as an index into secpertrk and trkstartsec, so a number above 80
// must fail here, before a visitor sees the entry.
[[gnu::always_inline]] inline Entry ReadEntry(const State& s, wide pos) {
  Entry e{s.diskbuf.at(pos), s.diskbuf.at(pos + 1), s.diskbuf.at(pos + 2)};
  if (e.track > 80) TrackOutsideTables(e.track);
  return e;
}

// Visits the table's entries in order up to the first free one.
template <class Visit>
void Walk(const State& s, Visit visit) {
  // Only the track byte is tested for a free entry, and nothing after the first free one is
  // visited. A full table ends by the count instead.
  for (int i = 0; i < kEntries; ++i) {
    wide pos = 3 * i;
    if (s.diskbuf.at(pos) == kFree) return;
    visit(ReadEntry(s, pos));
  }
}

}  // namespace

void ScanJv3Geometry(State& s) {
  s.tracks = 1;
  s.sides = 1;

  // First walk: sides, sectors per track, density.
  int p = 0, c = 0, previousDensity = -1, lastDensity = -1;
  bool mixed = false;
  // c counts the track's entries so far on both sides, but only a side 0 entry stores c + 1. Ten
  // side 0 entries followed by ten of side 1 leave 10, since the later ones raise c without
  // storing it.
  Walk(s, [&](const Entry& e) {
    int density = e.flags & kJv3DoubleDensity;
    if (previousDensity < 0) previousDensity = density;
    if (e.side() == 1) s.sides = 2;
    if (e.track > p) {
      c = 0;
      p = e.track;
    }
    if (e.side() == 0 && e.track == p) s.secpertrk.at(e.track) = Checked16(c + 1);
    if (density != previousDensity) mixed = true;
    previousDensity = density;
    lastDensity = density;
    p = e.track;
    ++c;
  });
  // lastDensity is still -1 when no entry was visited, which gives 0. Without a mix the last
  // entry's density stands for the whole table.
  s.dens = mixed ? 3 : lastDensity < 0 ? 0 : lastDensity ? 2 : 1;
  s.spt = s.secpertrk.at(0);
  s.spg = s.spt == 18 ? 6 : 5;

  // Second walk: tracks, track starts, directory.
  int n = 0, b = 0, previousSide = 200, m = 0, markedSide = -1, lowest = 30;
  p = 0;
  Walk(s, [&](const Entry& e) {
    s.tracks = static_cast<int16>(e.track);
    if (e.track > p) {
      p = e.track;
      b = n;
      if (e.side() == 0) s.trkstartsec.at(e.track) = Checked16(n);
    }
    if (e.side() != previousSide) b = n;
    if (e.flags & kJv3DirectoryMark) {
      ++m;
      if (markedSide < 0) markedSide = e.side();
      if (e.sector < lowest && e.side() == markedSide) {
        // The sector number is added to the side's start because entries may be interleaved within
        // a track. With b = 170 and marked sectors 0, 5, 1 and so on up to 9, the start is 170 +
        // 0, and m = 10 makes the end 179.
        s.dirstartsec = Checked32(b + e.sector);
        lowest = e.sector;
      }
    }
    ++n;
    p = e.track;
    previousSide = e.side();
  });
  s.tracks = Checked16(s.tracks + 1);
  s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + m - 1);
  s.sectorcount = n;
  s.filetype = "JV3";
  s.jv3index = Jv3Index::Build(s);
}

// Unlike the scans, this search does not stop at a free entry. It runs on until a match, the end
// of the file or the first entry beyond kDataStart.
void FindJv3ByWalk(State& s, Window* w) {
  wide pos = 0, index = 0;
  for (;;) {
    s.fpa = static_cast<double>(pos);
    if (pos >= s.fileend) {
      s.errflg = 1;
      if (w) w->ShowMessage(messages::Jv3NotFound());
      return;
    }
    int track = s.diskbuf.at(pos), sector = s.diskbuf.at(pos + 1), flags = s.diskbuf.at(pos + 2);
    bool sameSector = track == s.TrkToFind && sector == s.SecToFind;
    // Set before the side is compared, so a search that fails on the side alone still leaves the
    // mark of the last entry with this track and sector. Jv3Index::Find has to reproduce that.
    if (sameSector) s.datamarkjv = static_cast<int16>(flags & kJv3DirectoryMark);
    bool match = sameSector && (flags & kJv3SideOne) == s.SideToFind * kJv3SideOne;
    // Tested after the match, so the entry that crosses kDataStart can itself still be found.
    if (!match && pos > kDataStart) {
      s.errflg = 1;
      return;
    }
    if (match) {
      s.foundSector.jv3Flags = flags;
      // Entry and data share one index: entry 3 has its data at 8704 + 768 = 9472.
      s.fpa = static_cast<double>(kDataStart + 256 * index);
      if (s.fpa >= s.fileend) s.errflg = 1;
      return;
    }
    pos += 3;
    ++index;
  }
}

// Runs the walk once as if nothing matched, noting for each track and sector what a search would
// meet and how a failing one would end.
std::shared_ptr<const Jv3Index> Jv3Index::Build(const State& s) {
  auto index = std::make_shared<Jv3Index>();
  const std::uint8_t* bytes = s.diskbuf.bytes().data();
  const wide size = s.diskbuf.size();
  index->data_ = bytes;
  index->size_ = size;
  index->fileend_ = s.fileend;
  // Zero as allocated: only the pages of the track and sector numbers met are touched.
  SlotTable slots(256 * 256);
  std::vector<Places> places;
  std::vector<std::uint8_t> flagsOf;
  places.reserve(2903);
  flagsOf.reserve(2903);
  // The entries the walk examines, in its order, up to where it would end
  // without a match.
  for (wide i = 0;; ++i) {
    const wide pos = 3 * i;
    if (pos >= s.fileend) {
      index->end_ = End::Message;
      index->endEntry_ = i;
      break;
    }
    if (pos + 2 >= size) {
      index->end_ = End::ReadPastEnd;
      index->endEntry_ = i;
      break;
    }
    const int track = bytes[pos], sector = bytes[pos + 1], flags = bytes[pos + 2];
    flagsOf.push_back(static_cast<std::uint8_t>(flags));
    // A slot holds the position in places plus one, leaving 0 to mean that no entry names this
    // track and sector.
    std::uint16_t& slot = slots[static_cast<std::size_t>(track * 256 + sector)];
    if (slot == 0) {
      places.emplace_back();
      slot = static_cast<std::uint16_t>(places.size());
    }
    Places& place = places[slot - 1u];
    std::int16_t& first = place.first[(flags & kJv3SideOne) ? 1 : 0];
    // Only the first entry for each side is kept, because the walk stops at its first match.
    if (first < 0) first = static_cast<std::int16_t>(i);
    place.last = static_cast<std::int16_t>(i);
    if (pos > kDataStart) {  // the first entry past the table's end is the last examined
      index->end_ = End::PastTable;
      index->endEntry_ = i;
      break;
    }
  }
  index->slot_ = std::move(slots);
  index->places_ = std::move(places);
  index->flags_ = std::move(flagsOf);
  return index;
}

// Compares the buffer's address and lengths, not its contents, so header bytes must not change in
// place while the index is in use.
bool Jv3Index::Describes(const State& s) const {
  return data_ == s.diskbuf.bytes().data() && size_ == s.diskbuf.size() && fileend_ == s.fileend;
}

void Jv3Index::Find(State& s, Window* w) const {
  const Places* places = nullptr;
  // Entries hold single bytes, so a number outside 0 to 255 can match none and takes the failing
  // end below.
  if (s.TrkToFind >= 0 && s.TrkToFind < 256 && s.SecToFind >= 0 && s.SecToFind < 256) {
    std::uint16_t slot = slot_[static_cast<std::size_t>(s.TrkToFind * 256 + s.SecToFind)];
    if (slot) places = &places_[slot - 1u];
  }
  if (places && (s.SideToFind == 0 || s.SideToFind == 1) && places->first[s.SideToFind] >= 0) {
    const wide match = places->first[s.SideToFind];
    s.datamarkjv = static_cast<int16>(flags_[static_cast<std::size_t>(match)] & kJv3DirectoryMark);
    s.foundSector.jv3Flags = flags_[static_cast<std::size_t>(match)];
    s.fpa = static_cast<double>(kDataStart + 256 * match);
    if (s.fpa >= s.fileend) s.errflg = 1;
    return;
  }
  if (places) s.datamarkjv = static_cast<int16>(flags_[static_cast<std::size_t>(places->last)] & kJv3DirectoryMark);
  const wide pos = 3 * endEntry_;
  s.fpa = static_cast<double>(pos);
  switch (end_) {
    case End::Message:
      s.errflg = 1;
      if (w) w->ShowMessage(messages::Jv3NotFound());
      return;
    case End::ReadPastEnd:
      // The walk's own reads, which fail as they fail there.
      s.diskbuf.at(pos);
      s.diskbuf.at(pos + 1);
      s.diskbuf.at(pos + 2);
      return;
    case End::PastTable: s.errflg = 1; return;
  }
}

// Both routes must leave the same fpa, errflg, datamarkjv and message, so a change to one search
// has to be made in the other.
void FindJv3(State& s, Window* w) {
  if (s.jv3index && s.jv3index->Describes(s))
    s.jv3index->Find(s, w);
  else
    FindJv3ByWalk(s, w);
}

}  // namespace vorlip
