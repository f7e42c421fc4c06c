// IMD (ImageDisk): an ASCII header that begins "IMD " and ends at the first
// 0x1A, then one record per track:
//   mode      0-2 FM (single density) at 500, 300, 250 kbps; 3-5 MFM
//             (double density) at the same rates
//   cylinder
//   head      bits 0-5 the head (0 or 1); bit 7: a sector cylinder map
//             follows, bit 6: a sector head map follows
//   count     sectors on the track (0 to 255)
//   size      0-6: every sector 128 << size bytes; 0xFF: a table of sizes
//   the sector numbering map (count bytes), the cylinder map (count bytes)
//   and the head map (count bytes) when the head byte says so, the size
//   table (count 16-bit little-endian words) for size 0xFF; then one data
//   record per sector, in map order: a type byte, then the sector's bytes
//   (types 1, 3, 5, 7) or one byte that fills the sector (2, 4, 6, 8) or
//   nothing (0).  Types 3, 4, 7, 8 carry a deleted data mark, the mark this
//   family's DOSes write on directory sectors; 5-8 were read with a data
//   error.
//
// Sectors are found by the track record's own cylinder and head and the
// number in the numbering map; the cylinder and head maps are carried but
// do not place a sector.  Logical numbers run as on the other containers:
// cylinder by cylinder, side 0 then side 1, by position within the side.
// Only 256-byte sectors are handed out; sectors of other sizes are carried
// with their size and answer as missing.  The directory is the run of
// sectors with the deleted data mark, found as the JV3 scan finds it from
// its header flags.
#include "image/imd.h"

#include <algorithm>
#include <string>

#include "image/formats.h"
#include "image/image.h"

namespace vorlip {

namespace {

constexpr char kSignature[] = "IMD ";
constexpr int kHeaderEnd = 0x1A;
constexpr int kHighestMode = 5;
constexpr int kHeadBits = 0x3F;
constexpr int kCylinderMapFlag = 0x80;
constexpr int kHeadMapFlag = 0x40;
constexpr int kLargestSizeCode = 6;
constexpr int kSizeTable = 0xFF;
constexpr int kLowestDirectoryNumber = 30;  // as the JV3 scan: lower numbers only

// The file's bytes from a position on, and never one beyond the file.
class Reader {
 public:
  Reader(const State& s, wide pos) : s_(s), pos_(pos) {}
  int Byte() {
    if (pos_ >= s_.fileend)
      Fail(FailureKind::ReadPastImage, "the IMD file ends inside a track record, at byte " + std::to_string(pos_),
           pos_);
    return s_.diskbuf.at(pos_++);
  }
  int Word() {
    const int low = Byte();
    return low + 256 * Byte();
  }
  void Skip(wide count) {
    if (count > static_cast<wide>(s_.fileend) - pos_)
      Fail(FailureKind::ReadPastImage, "the IMD file ends inside a sector's data, at byte " + std::to_string(pos_),
           pos_);
    pos_ += count;
  }
  wide Position() const { return pos_; }
  bool AtEnd() const { return pos_ >= s_.fileend; }

 private:
  const State& s_;
  wide pos_;
};

[[noreturn]] void NotImd(const std::string& what, wide at) {
  Fail("the IMD file's track record at byte " + std::to_string(at) + " " + what);
}

// Where a sector's data lies in the file: `count` bytes at `at`, or one
// byte at `at` repeated (`filled`), or none.
using SectorData = ImdSectorData;

// One track record from the reader's position, its data located in the file.
ImdTrack ReadTrack(Reader& r, std::vector<SectorData>& data) {
  const wide start = r.Position();
  ImdTrack track;
  track.mode = r.Byte();
  track.cylinder = r.Byte();
  const int headByte = r.Byte();
  const int count = r.Byte();
  const int sizeCode = r.Byte();
  if (track.mode > kHighestMode) NotImd("has mode " + std::to_string(track.mode), start);
  track.head = headByte & kHeadBits;
  if (track.head > 1) NotImd("names head " + std::to_string(track.head), start);
  if (sizeCode > kLargestSizeCode && sizeCode != kSizeTable)
    NotImd("has sector size code " + std::to_string(sizeCode), start);

  track.sectors.resize(static_cast<std::size_t>(count));
  for (ImdSector& sector : track.sectors) {
    sector.number = r.Byte();
    sector.idCylinder = track.cylinder;
    sector.idHead = track.head;
    sector.size = sizeCode == kSizeTable ? 0 : 128 << sizeCode;
  }
  if (headByte & kCylinderMapFlag)
    for (ImdSector& sector : track.sectors) sector.idCylinder = r.Byte();
  if (headByte & kHeadMapFlag)
    for (ImdSector& sector : track.sectors) sector.idHead = r.Byte();
  if (sizeCode == kSizeTable)
    for (ImdSector& sector : track.sectors) sector.size = r.Word();

  data.assign(track.sectors.size(), SectorData{});
  for (std::size_t k = 0; k < track.sectors.size(); ++k) {
    ImdSector& sector = track.sectors[k];
    sector.type = r.Byte();
    if (sector.type > kImdHighestRecord) NotImd("has data record type " + std::to_string(sector.type), start);
    if (sector.type == kImdNoData) continue;
    data[k].at = r.Position();
    data[k].filled = sector.type % 2 == 0;
    r.Skip(data[k].filled ? 1 : sector.size);
  }
  return track;
}

// The position of the first track record: just past the header's 0x1A, or
// -1 when the file does not begin as an IMD file does.
wide FirstRecord(const State& s) {
  const wide signature = sizeof kSignature - 1;
  if (s.fileend < signature) return -1;
  for (wide i = 0; i < signature; ++i)
    if (s.diskbuf.at(i) != static_cast<unsigned char>(kSignature[i])) return -1;
  for (wide i = signature; i < s.fileend; ++i)
    if (s.diskbuf.at(i) == kHeaderEnd) return i + 1;
  return -1;
}

}  // namespace

const ImdTrack* ImdImage::Track(int cylinder, int head) const {
  if (cylinder < 0 || cylinder >= kTrackTableSize || head < 0 || head > 1) return nullptr;
  const int k = where[static_cast<std::size_t>(cylinder)][static_cast<std::size_t>(head)];
  return k < 0 ? nullptr : &tracks[static_cast<std::size_t>(k)];
}

bool LooksLikeImd(const State& s) {
  const wide first = FirstRecord(s);
  if (first < 0 || first >= s.fileend) return false;
  try {
    Reader r(s, first);
    std::vector<SectorData> data;
    ReadTrack(r, data);
  } catch (const RunTimeFailure&) {
    return false;
  }
  return true;
}

void ScanImd(State& s) {
  ImageBytes loaded;
  ScanImd(s, loaded);
}

void ScanImd(State& s, ImageBytes& loaded) {
  const wide first = FirstRecord(s);
  if (first < 0) Fail("the file has no IMD header");

  // Every track record, with where its sectors' data lie in the file.
  auto image = std::make_shared<ImdImage>();
  std::vector<std::vector<SectorData>> data;
  Reader r(s, first);
  while (!r.AtEnd()) {
    const wide start = r.Position();
    data.emplace_back();
    ImdTrack track = ReadTrack(r, data.back());
    if (track.cylinder >= kTrackTableSize)
      Fail(FailureKind::TrackBeyondTables,
           "IMD track record of cylinder " + std::to_string(track.cylinder) + " outside the track tables (0 to 80)",
           track.cylinder);
    int& place = image->where[static_cast<std::size_t>(track.cylinder)][static_cast<std::size_t>(track.head)];
    if (place >= 0)
      NotImd("records cylinder " + std::to_string(track.cylinder) + " head " + std::to_string(track.head) +
                 " a second time",
             start);
    place = static_cast<int>(image->tracks.size());
    image->tracks.push_back(std::move(track));
  }

  // The 256-byte sectors' data, decoded, in file order.
  wide decodedSize = 0;
  for (const ImdTrack& track : image->tracks)
    for (const ImdSector& sector : track.sectors)
      if (sector.size == kSectorSize) decodedSize += kSectorSize;
  ImageBytes decoded;
  {
    const image_memory::WholeBlocks written;
    decoded.reserve(static_cast<std::size_t>(decodedSize) + 1);
  }
  decoded.resize(static_cast<std::size_t>(decodedSize) + 1);
  wide next = 0;
  for (std::size_t t = 0; t < image->tracks.size(); ++t) {
    ImdTrack& track = image->tracks[t];
    for (std::size_t k = 0; k < track.sectors.size(); ++k) {
      ImdSector& sector = track.sectors[k];
      if (sector.size != kSectorSize) continue;
      sector.data = next;
      const SectorData& from = data[t][k];
      auto out = decoded.begin() + static_cast<std::ptrdiff_t>(next);
      // A sector without data keeps the zeros the buffer was made with.
      if (from.at >= 0 && from.filled)
        std::fill(out, out + kSectorSize, s.diskbuf.at(from.at));
      else if (from.at >= 0)
        std::copy_n(s.diskbuf.range(from.at, kSectorSize), kSectorSize, out);
      next += kSectorSize;
    }
  }
  s.diskbuf.bytes().swap(decoded);
  loaded = std::move(decoded);
  s.fileend = Checked32(decodedSize);
  s.filebuf.Replace(static_cast<std::size_t>(decodedSize) + 1);

  // The geometry.
  s.jv1 = 0;
  s.dmkflag = 0;
  s.tracks = 1;
  s.sides = 1;
  bool single = false, dual = false;
  for (const ImdTrack& track : image->tracks) {
    s.tracks = std::max<int16>(s.tracks, static_cast<int16>(track.cylinder + 1));
    if (track.head == 1) s.sides = 2;
    (track.DoubleDensity() ? dual : single) = true;
  }
  s.dens = single && dual ? 3 : dual ? 2 : 1;

  int32 n = 0;
  int m = 0, markedSide = -1, lowest = kLowestDirectoryNumber;
  s.dirstartsec = 0;
  for (int t = 0; t < s.tracks; ++t) {
    s.trkstartsec.at(t) = Checked16(n);
    s.secpertrk.at(t) = 0;
    for (int head = 0; head < 2; ++head) {
      const ImdTrack* track = image->Track(t, head);
      if (!track) continue;
      const int32 base = n;
      const int count = static_cast<int>(track->sectors.size());
      if (head == 0) s.secpertrk.at(t) = static_cast<int16>(count);
      for (const ImdSector& sector : track->sectors) {
        if (!ImdRecordDeleted(sector.type)) continue;
        ++m;
        if (markedSide < 0) markedSide = head;
        if (sector.number < lowest && head == markedSide) {
          s.dirstartsec = Checked32(static_cast<wide>(base) + sector.number);
          lowest = sector.number;
        }
      }
      n = Checked32(static_cast<wide>(n) + count);
    }
  }
  s.sectorcount = n;
  s.spt = s.secpertrk.at(0);
  s.spg = s.spt == 18 ? 6 : 5;
  s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + m - 1);
  s.filetype = "IMD";
  s.extra.imd = std::move(image);
}

void VisitImdSectors(const State& s,
                     const std::function<void(int record, const ImdTrack&, const ImdSector&, const ImdSectorData&)>& visit) {
  const wide first = FirstRecord(s);
  if (first < 0) Fail("the file has no IMD header");
  Reader r(s, first);
  std::vector<SectorData> data;
  for (int record = 0; !r.AtEnd(); ++record) {
    const ImdTrack track = ReadTrack(r, data);
    for (std::size_t k = 0; k < track.sectors.size(); ++k) visit(record, track, track.sectors[k], data[k]);
  }
}

void FindImd(State& s) {
  s.extra.imdRecord = -1;
  const ImdTrack* track = s.extra.imd ? s.extra.imd->Track(s.TrkToFind, s.SideToFind) : nullptr;
  if (track) {
    for (const ImdSector& sector : track->sectors) {
      if (sector.number != s.SecToFind) continue;
      s.extra.imdRecord = static_cast<int16>(sector.type);
      if (sector.size != kSectorSize) break;
      s.fpa = static_cast<double>(sector.data);
      return;
    }
  }
  s.errflg = 1;
}

}  // namespace vorlip
