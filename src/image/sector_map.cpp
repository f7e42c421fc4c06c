// Sectors of any size from each container (see sector_map.h):
//   - JV3: the header table (track, sector, flags) from offset 0, up to the
//     first free entry (track 0xFF); flags 0x80 double density, 0x10 side 1,
//     0x08 CRC error, bits 0-1 the size (0: 256, 1: 128, 2: 1024, 3: 512
//     bytes); the data from offset 8704 in table order, each sector its own
//     size.  A second header table (images of more than 2901 sectors) is
//     not read.
//   - DMK: a 16-byte header (byte 1 the tracks, bytes 2-3 the record
//     length, byte 4 bit 0x10 one side), then one record per track and side:
//     64 pointers (bits 0-13 the ID mark's offset in the record, bit 15
//     double density), the IDs (FE, cylinder, head, number, size code, CRC)
//     and data fields (mark F8-FB, the bytes, CRC); single-density fields
//     stored doubled are read every second byte.  The CRCs are CRC-16 over
//     the sync bytes (double density), the mark and the bytes.  A DMK file
//     made for reaching real disks holds no sectors.  On the tracks of an
//     HFE file a field holding weak cells is flagged.
//   - IMD: every track record, sectors of 128 to 1024 bytes; data records
//     5-8 were read with a data error, 0 holds no data.
//   - dumps: the shape given, nothing recorded but the bytes.
#include "image/sector_map.h"

#include <algorithm>
#include <cstring>

#include "image/formats.h"
#include "image/hfe.h"
#include "image/imd.h"

namespace vorlip {

namespace {

// The bytes of the loaded image, each read checked against its end (0 beyond it).
class Raw {
 public:
  explicit Raw(const State& s)
      : bytes_(s.diskbuf.bytes().data()),
        size_(std::clamp<wide>(s.fileend, 0, static_cast<wide>(s.diskbuf.bytes().size()))) {}
  int Byte(wide pos) const { return pos >= 0 && pos < size_ ? bytes_[pos] : 0; }
  const std::uint8_t* At(wide pos) const { return bytes_ + pos; }
  // Bytes available from `pos` (0 outside the image).
  wide From(wide pos) const { return pos >= 0 && pos < size_ ? size_ - pos : 0; }
  wide Size() const { return size_; }
  const std::uint8_t* Base() const { return bytes_; }

 private:
  const std::uint8_t* bytes_;
  wide size_;
};

constexpr int kJv3SizeMask = 0x03;
constexpr int kJv3Sizes[4] = {256, 128, 1024, 512};

constexpr int kDmkPointers = 64;
constexpr wide kDmkLongestTrack = 16384;
constexpr int kDmkOneSide = 0x10;
constexpr int kDmkLowestMark = 0xF8;
constexpr int kDmkHighestMark = 0xFB;
constexpr int kNearestDataMark = 7;
constexpr int kFarthestDoubleMark = 50;
constexpr int kFarthestSingleMark = 37;

// The CRC of a field up to and with its mark: the sync bytes (double
// density) and the mark, for every mark byte and both densities.
std::uint16_t MarkStart(bool doubleDensity, int mark) {
  static const auto starts = [] {
    std::array<std::array<std::uint16_t, 256>, 2> table{};
    const std::uint8_t sync[3] = {kDmkSyncByte, kDmkSyncByte, kDmkSyncByte};
    for (int dd = 0; dd < 2; ++dd)
      for (int m = 0; m < 256; ++m) {
        const std::uint8_t markByte = static_cast<std::uint8_t>(m);
        table[static_cast<std::size_t>(dd)][static_cast<std::size_t>(m)] =
            Crc16(dd ? Crc16(0xFFFF, sync, 3) : 0xFFFF, &markByte, 1);
      }
    return table;
  }();
  return starts[doubleDensity ? 1 : 0][static_cast<std::size_t>(mark & 0xFF)];
}

// The CRC of a field: its mark, then `count` bytes every `step`-th from `at`,
// compared with the two bytes after them (high first).  False when any of
// it lies beyond the image.
bool FieldSound(const Raw& raw, bool doubleDensity, int mark, wide at, int count, int step) {
  const wide last = at + static_cast<wide>(count + 1) * step;
  if (raw.From(at) == 0 || last >= raw.Size()) return false;
  const std::uint16_t crc = Crc16(MarkStart(doubleDensity, mark), raw.At(at), count, step);
  const int stored = raw.Byte(at + static_cast<wide>(count) * step) * 256 + raw.Byte(last);
  return crc == stored;
}

}  // namespace

int SectorSizeOfCode(int code) { return code >= 0 && code <= 3 ? 128 << code : 0; }

const PhysicalTrack* SectorMap::Track(int cylinder, int head) const {
  if (cylinder < 0 || cylinder >= kTrackTableSize || head < 0 || head > 1) return nullptr;
  const int k = where_[static_cast<std::size_t>(cylinder)][static_cast<std::size_t>(head)];
  return k < 0 ? nullptr : &tracks_[static_cast<std::size_t>(k)];
}

const PhysicalSector* SectorMap::Find(int cylinder, int head, int id) const {
  const PhysicalTrack* track = Track(cylinder, head);
  if (!track) return nullptr;
  for (const PhysicalSector& sector : track->sectors)
    if (sector.id == id) return &sector;
  return nullptr;
}

bool SectorMap::AddTrack(int cylinder, int head) {
  if (cylinder < 0 || cylinder >= kTrackTableSize || head < 0 || head > 1) return false;
  int& place = where_[static_cast<std::size_t>(cylinder)][static_cast<std::size_t>(head)];
  if (place >= 0) return false;
  place = static_cast<int>(tracks_.size());
  tracks_.push_back({cylinder, head, {}});
  cylinders_ = std::max(cylinders_, cylinder + 1);
  sides_ = std::max(sides_, head + 1);
  return true;
}

void SectorMap::AddSector(int id, int size, bool doubleDensity, Soundness soundness, const std::uint8_t* from,
                          wide available, int step) {
  if (tracks_.empty() || size <= 0) return;
  PhysicalSector sector{id, size, doubleDensity, soundness, bytes_.size()};
  const wide whole = from ? std::min<wide>(size, available <= 0 ? 0 : (available - 1) / step + 1) : 0;
  if (step == 1) {
    bytes_.insert(bytes_.end(), from, from + whole);
  } else {
    for (wide i = 0; i < whole; ++i) bytes_.push_back(from[i * step]);
  }
  bytes_.resize(sector.data + static_cast<std::size_t>(size), 0);
  if (whole < size) sector.soundness = Soundness::Missing;
  tracks_.back().sectors.push_back(sector);
}

void SectorMap::AddImageSector(int id, int size, bool doubleDensity, Soundness soundness, wide at, int step) {
  if (tracks_.empty() || size <= 0) return;
  const wide available = at >= 0 && at < imageSize_ ? imageSize_ - at : 0;
  if (step == 1 && available >= size) {
    tracks_.back().sectors.push_back({id, size, doubleDensity, soundness, static_cast<std::size_t>(at), true});
    return;
  }
  AddSector(id, size, doubleDensity, soundness, available > 0 ? image_ + at : nullptr, available, step);
}

void SectorMap::KeepImage(ImageBytes bytes) {
  if (static_cast<wide>(bytes.size()) < imageSize_) Fail(FailureKind::Internal, "a sector map was given other bytes than its image's");
  kept_ = std::make_shared<ImageBytes>(std::move(bytes));
  image_ = kept_->data();
}

ImageBytes SectorMap::ReleaseImage() {
  ImageBytes bytes;
  if (kept_) bytes = std::move(*kept_);
  kept_.reset();
  image_ = bytes.data();
  return bytes;
}

std::optional<SectorMap> Jv3SectorMap(const State& loaded) {
  const Raw raw(loaded);
  if (raw.Size() < kJv3DataStart) return std::nullopt;
  SectorMap map("JV3", raw.Base(), raw.Size());
  wide data = kJv3DataStart;
  // Entries in table order; a track and side is one track of the map for as
  // long as its entries follow each other.
  int track = -1, side = -1;
  bool refused = false;
  for (int i = 0; i < kJv3HeaderEntries; ++i) {
    const wide pos = 3 * static_cast<wide>(i);
    const int t = raw.Byte(pos), number = raw.Byte(pos + 1), flags = raw.Byte(pos + 2);
    if (t == kJv3FreeEntry) break;
    const int size = kJv3Sizes[flags & kJv3SizeMask];
    const int h = (flags & kJv3SideOne) ? 1 : 0;
    if (t != track || h != side) {
      refused = map.Track(t, h) != nullptr || !map.AddTrack(t, h);
      track = t;
      side = h;
    }
    if (!refused) {
      const Soundness v = (flags & kJv3CrcError) ? Soundness::Flagged : Soundness::Sound;
      map.AddImageSector(number, size, (flags & kJv3DoubleDensity) != 0, v, data);
    }
    data += size;
  }
  return map;
}

std::optional<SectorMap> DmkSectorMap(const State& loaded) {
  const Raw raw(loaded);
  if (raw.Size() <= kDmkHeaderSize || HasRealDiskSignature(loaded)) return std::nullopt;
  const wide L = raw.Byte(2) + 256 * raw.Byte(3);
  if (L <= 128 || L > kDmkLongestTrack) return std::nullopt;
  const wide records = (raw.Size() - kDmkHeaderSize + L - 1) / L;
  const int headerTracks = raw.Byte(1);

  struct Id {
    wide mark;
    bool dd;
    int step;
  };
  auto idsOf = [&](wide record) {
    std::vector<Id> ids;
    for (int j = 0; j < kDmkPointers; ++j) {
      const int low = raw.Byte(record + 2 * j), high = raw.Byte(record + 2 * j + 1);
      const int offset = (high & 0x3F) * 256 + low;
      if (offset == 0 && (high & 0x80) == 0) break;
      if (offset < 2 * kDmkPointers || offset >= L) continue;
      const wide mark = record + offset;
      if (raw.Byte(mark) != kDmkIdMark) continue;
      const bool dd = (high & 0x80) != 0;
      ids.push_back({mark, dd, !dd && raw.Byte(mark + 1) == kDmkIdMark ? 2 : 1});
    }
    return ids;
  };

  int sides = 2;
  if (raw.Byte(4) & kDmkOneSide) {
    sides = 1;
  } else if (!(headerTracks > 0 && records >= 2 * static_cast<wide>(headerTracks) - 1)) {
    sides = 1;
    for (wide r = 0; r < std::min<wide>(records, 10); ++r)
      for (const Id& id : idsOf(kDmkHeaderSize + r * L))
        if (raw.Byte(id.mark + 2 * id.step) == 1) sides = 2;
  }

  SectorMap map("DMK", raw.Base(), raw.Size());
  for (wide r = 0; r < records; ++r) {
    const wide cylinder = r / sides;
    if (cylinder >= kTrackTableSize) break;
    const wide record = kDmkHeaderSize + r * L;
    if (!map.AddTrack(static_cast<int>(cylinder), static_cast<int>(r % sides))) continue;
    const std::vector<Id> ids = idsOf(record);
    map.ReserveSectors(ids.size());
    for (const Id& id : ids) {
      const int step = id.step;
      const int number = raw.Byte(id.mark + 3 * step);
      const int size = SectorSizeOfCode(raw.Byte(id.mark + 4 * step));
      if (size == 0) continue;
      Soundness v = FieldSound(raw, id.dd, kDmkIdMark, id.mark + step, 4, step) ? Soundness::Sound : Soundness::Crc;
      const int farthest = id.dd ? kFarthestDoubleMark : kFarthestSingleMark;
      wide mark = -1;
      for (int d = kNearestDataMark; d <= farthest; ++d) {
        const int byte = raw.Byte(id.mark + static_cast<wide>(d) * step);
        if (byte >= kDmkLowestMark && byte <= kDmkHighestMark) {
          mark = id.mark + static_cast<wide>(d) * step;
          break;
        }
      }
      if (mark < 0) {
        map.AddSector(number, size, id.dd, Soundness::Missing, nullptr, 0);
        continue;
      }
      const wide data = mark + step;
      if (v == Soundness::Sound && !FieldSound(raw, id.dd, raw.Byte(mark), data, size, step)) v = Soundness::Crc;
      // Weak cells of an HFE track make a field untrustworthy even where its CRC agrees.
      if (v == Soundness::Sound && loaded.extra.hfe &&
          (HasWeakBytes(loaded, id.mark, id.mark + 7 * step - 1) ||
           HasWeakBytes(loaded, mark, data + static_cast<wide>(size + 2) * step - 1)))
        v = Soundness::Flagged;
      map.AddImageSector(number, size, id.dd, v, data, step);
    }
  }
  return map;
}

std::optional<SectorMap> ImdSectorMap(const State& loaded) {
  if (!LooksLikeImd(loaded)) return std::nullopt;
  const Raw raw(loaded);
  SectorMap map("IMD", raw.Base(), raw.Size());
  int current = -1;
  bool refused = false;
  std::vector<std::uint8_t> filled;
  try {
    VisitImdSectors(loaded, [&](int record, const ImdTrack& track, const ImdSector& sector, const ImdSectorData& data) {
      if (record != current) {
        current = record;
        refused = !map.AddTrack(track.cylinder, track.head);
      }
      if (refused || sector.size < 128 || sector.size > 1024) return;
      Soundness v = ImdRecordDataError(sector.type) ? Soundness::Flagged : Soundness::Sound;
      if (data.at < 0) {
        map.AddSector(sector.number, sector.size, track.DoubleDensity(), Soundness::Missing, nullptr, 0);
      } else if (data.filled) {
        filled.assign(static_cast<std::size_t>(sector.size), static_cast<std::uint8_t>(raw.Byte(data.at)));
        map.AddSector(sector.number, sector.size, track.DoubleDensity(), v, filled.data(), sector.size);
      } else {
        map.AddImageSector(sector.number, sector.size, track.DoubleDensity(), v, data.at);
      }
    });
  } catch (const RunTimeFailure&) {
    // A record that cannot be read ends the map; what came before it stands.
  }
  return map;
}

SectorMap DumpSectorMap(const State& loaded, const DumpShape& shape) {
  const Raw raw(loaded);
  SectorMap map("RAW", raw.Base(), raw.Size());
  if (shape.sectors <= 0 || shape.size <= 0) return map;
  for (int c = 0; c < shape.cylinders && c < kTrackTableSize; ++c)
    for (int h = 0; h < shape.sides; ++h) {
      const wide start = (static_cast<wide>(c) * shape.sides + h) * shape.TrackBytes();
      if (start >= raw.Size()) return map;
      map.AddTrack(c, h);
      map.ReserveSectors(static_cast<std::size_t>(shape.sectors));
      for (int k = 0; k < shape.sectors; ++k) {
        const wide at = start + static_cast<wide>(k) * shape.size;
        map.AddImageSector((h == 0 ? shape.firstId : shape.firstIdSide1) + k, shape.size, shape.size >= 256,
                           Soundness::Sound, at);
      }
    }
  return map;
}

}  // namespace vorlip
