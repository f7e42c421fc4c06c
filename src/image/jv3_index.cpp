/*
 * Finds a sector of a JV3 image from its three-byte headers, either by walking the table or
 * through an index made in one pass over it. Build records, for each track and sector number met,
 * the first entry on each side and the last entry on either, together with the way a fruitless
 * walk would end. Find then answers from those records and reproduces the walk's effects on fpa,
 * errflg and datamarkjv, including its message. Any change to the walk's tests or their order must
 * be matched in Build and Find.
 */
#include "image/jv3.h"

#include "commands/commands.h"

namespace vorlip {

namespace {

constexpr wide kDataStart = 8704;

}  // namespace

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
    if (sameSector) s.datamarkjv = static_cast<int16>(flags & 0x20);
    // A side other than 0 or 1 never matches, since the masked flag is only 0 or 16: side 2 would
    // need 32.
    bool match = sameSector && (flags & 0x10) == s.SideToFind * 16;
    // A match is accepted even in the entry past the table; only a mismatch there ends the search.
    if (!match && pos > kDataStart) {
      s.errflg = 1;
      return;
    }
    if (match) {
      s.fpa = static_cast<double>(kDataStart + 256 * index);
      if (s.fpa >= s.fileend) s.errflg = 1;
      return;
    }
    pos += 3;
    ++index;
  }
}

std::shared_ptr<const Jv3Index> Jv3Index::Build(const State& s) {
  auto index = std::make_shared<Jv3Index>();
  const std::uint8_t* bytes = s.diskbuf.bytes().data();
  const wide size = s.diskbuf.size();
  index->data_ = bytes;
  index->size_ = size;
  index->fileend_ = s.fileend;
  std::vector<std::uint16_t> slots(256 * 256, 0);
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
    std::uint16_t& slot = slots[static_cast<std::size_t>(track * 256 + sector)];
    // Zero means no entry seen yet, so slots hold the index in places plus one. At most 2903
    // places exist, which fits 16 bits.
    if (slot == 0) {
      places.emplace_back();
      slot = static_cast<std::uint16_t>(places.size());
    }
    Places& place = places[slot - 1u];
    std::int16_t& first = place.first[(flags & 0x10) ? 1 : 0];
    // The first entry wins for a side, as the walk stops at its first match, while last keeps
    // moving to the newest entry.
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

bool Jv3Index::Describes(const State& s) const {
  return data_ == s.diskbuf.bytes().data() && size_ == s.diskbuf.size() && fileend_ == s.fileend;
}

void Jv3Index::Find(State& s, Window* w) const {
  const Places* places = nullptr;
  if (s.TrkToFind >= 0 && s.TrkToFind < 256 && s.SecToFind >= 0 && s.SecToFind < 256) {
    std::uint16_t slot = slot_[static_cast<std::size_t>(s.TrkToFind * 256 + s.SecToFind)];
    if (slot) places = &places_[slot - 1u];
  }
  if (places && (s.SideToFind == 0 || s.SideToFind == 1) && places->first[s.SideToFind] >= 0) {
    const wide match = places->first[s.SideToFind];
    s.datamarkjv = static_cast<int16>(flags_[static_cast<std::size_t>(match)] & 0x20);
    s.fpa = static_cast<double>(kDataStart + 256 * match);
    if (s.fpa >= s.fileend) s.errflg = 1;
    return;
  }
  // No entry fits the side, but the walk would have passed every entry of this track and sector,
  // so the last one's mark remains.
  if (places) s.datamarkjv = static_cast<int16>(flags_[static_cast<std::size_t>(places->last)] & 0x20);
  const wide pos = 3 * endEntry_;
  // Set before the switch because the walk stores the offset before it tests or reads, so even a
  // failing read leaves it there.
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

}  // namespace vorlip
