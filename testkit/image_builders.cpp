/*
 * Builds disk images in memory and lays them out byte by byte in a container. StandardDisk makes
 * the sector list, callers fill it with patterns and directory entries, and the To functions read
 * it without changing it. Storage order ties these together: the index in the list is the logical
 * sector number, and ToDmk starts a new record wherever track or side changes. Filling with
 * patterns replaces whole sectors, so directory entries have to go in afterwards.
 */
#include "testkit/image_builders.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vorlip::testing {

RecordedSector& Disk::Logical(int L) {
  if (L < 0 || L >= static_cast<int>(sectors.size())) throw std::out_of_range("no such logical sector");
  return sectors[static_cast<std::size_t>(L)];
}

Disk StandardDisk(const DiskShape& shape) {
  Disk disk;
  for (int t = 0; t < shape.tracks; ++t)
    for (int side = 0; side < shape.sides; ++side)
      for (int k = 0; k < shape.sectorsPerSide; ++k) {
        RecordedSector s;
        s.track = t;
        s.side = side;
        s.number = shape.firstSector + k;
        s.doubleDensity = shape.doubleDensity;
        int marked = shape.dirSectors < 0 ? shape.sectorsPerSide : shape.dirSectors;
        // On side 0 the first `marked` sectors carry the mark, a negative dirSectors meaning the
        // whole side; side 1 is marked in full only when dirSides is 2 or more.
        s.dirMark = t == shape.dirTrack && (side == 0 ? k < marked : side < shape.dirSides);
        disk.sectors.push_back(s);
      }
  return disk;
}

std::uint16_t FieldCrc(bool doubleDensity, const Bytes& bytes) {
  std::uint16_t crc = 0xFFFF;
  auto add = [&crc](std::uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
      // Compares the register's top bit with the next data bit, highest first, before the shift
      // drops it; a difference applies the polynomial.
      const bool top = ((crc >> 15) & 1) != ((byte >> bit) & 1);
      crc = static_cast<std::uint16_t>(crc << 1);
      if (top) crc ^= 0x1021;
    }
  };
  if (doubleDensity)
    for (int i = 0; i < 3; ++i) add(0xA1);
  for (std::uint8_t b : bytes) add(b);
  return crc;
}

Bytes ToJv1(const Disk& disk) {
  Bytes out;
  out.reserve(disk.sectors.size() * 256);
  for (const auto& s : disk.sectors) out.insert(out.end(), s.data.begin(), s.data.begin() + 256);
  return out;
}

Bytes ToJv3(const Disk& disk) {
  // 2901 entries of three bytes fill 8703, and one more byte makes the data start at 8704. Sectors
  // past the 2901st are dropped from both header and data.
  Bytes out(8704, 0xFF);
  std::size_t n = disk.sectors.size() < 2901 ? disk.sectors.size() : 2901;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& s = disk.sectors[i];
    out[3 * i] = static_cast<std::uint8_t>(s.track);
    out[3 * i + 1] = static_cast<std::uint8_t>(s.number);
    out[3 * i + 2] = static_cast<std::uint8_t>((s.doubleDensity ? 0x80 : 0) | (s.dirMark ? 0x20 : 0) |
                                               (s.side ? 0x10 : 0) | (s.jv3CrcErrorFlag ? 0x08 : 0));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto& d = disk.sectors[i].data;
    out.insert(out.end(), d.begin(), d.begin() + 256);
  }
  return out;
}

Bytes ToDmk(const Disk& disk, const DmkOptions& o) {
  const int L = o.trackLength;
  // The track length alone decides the density here; the sectors' own doubleDensity flags are not
  // read.
  const bool dd = L == 6400;
  const int damIndex = dd ? 44 : 24;
  // Records in storage order: a new record whenever track or side changes.
  std::vector<std::vector<const RecordedSector*>> records;
  int lastTrack = -1, lastSide = -1;
  for (const auto& s : disk.sectors) {
    if (s.track != lastTrack || s.side != lastSide) records.emplace_back();
    records.back().push_back(&s);
    lastTrack = s.track;
    lastSide = s.side;
  }
  int sides = 1;
  for (const auto& s : disk.sectors)
    if (s.side == 1) sides = 2;
  Bytes out(16, 0);
  // Unformatted records added at the end are not in this count.
  out[1] = static_cast<std::uint8_t>(records.size() / sides);
  out[2] = static_cast<std::uint8_t>(L & 0xFF);
  out[3] = static_cast<std::uint8_t>(L >> 8);
  out[4] = sides == 1 ? 0x10 : 0;
  if (o.realDiskSignature) {
    out[12] = 0x78; out[13] = 0x56; out[14] = 0x34; out[15] = 0x12;
  }
  for (const auto& rec : records) {
    Bytes r(static_cast<std::size_t>(L), dd ? 0x4E : 0xFF);
    for (int i = 0; i < 128; ++i) r[i] = 0;
    const int n = static_cast<int>(rec.size());
    // Room for one sector with its gap. 18 sectors in 6400 bytes get 348 each, and double density
    // needs at least 303: 44 to the data mark, the mark itself, 256 bytes and the CRC. The jitter
    // is part of the sum so that shifted fields stay inside their share.
    const int spacing = n ? (L - 128 - 8) / n : 0;
    if (n && spacing < damIndex + 1 + 256 + 2 + o.lateDataMark + o.idJitter)
      throw std::invalid_argument("too many sectors for this track length");
    for (int k = 0; k < n; ++k) {
      const RecordedSector& s = *rec[static_cast<std::size_t>(k)];
      // The four bytes before the first ID leave space, past the pointer table, for the three that
      // ToHfe turns into syncs.
      int P = 128 + 4 + k * spacing + (s.track >= 1 ? o.idJitter : 0);
      if (k < 64) {
        int entry = P | (dd ? 0x8000 : 0);
        r[2 * k] = static_cast<std::uint8_t>(entry & 0xFF);
        r[2 * k + 1] = static_cast<std::uint8_t>(entry >> 8);
      }
      r[P] = 0xFE;
      r[P + 1] = static_cast<std::uint8_t>(s.track);
      r[P + 2] = static_cast<std::uint8_t>(s.side);
      r[P + 3] = static_cast<std::uint8_t>(s.number);
      r[P + 4] = 1;
      std::uint16_t idCrc = FieldCrc(dd, Bytes(r.begin() + P, r.begin() + P + 5));
      // Changing one bit in each CRC byte makes sure the stored value disagrees with the field.
      if (s.badIdCrc) idCrc ^= 0x0101;
      r[P + 5] = static_cast<std::uint8_t>(idCrc >> 8);
      r[P + 6] = static_cast<std::uint8_t>(idCrc & 0xFF);
      for (int g = P + 7; g < P + damIndex + o.lateDataMark; ++g) r[g] = dd ? 0x00 : 0xFF;
      int dam = P + damIndex + o.lateDataMark;
      r[dam] = s.dirMark ? 0xFA : 0xFB;
      for (int i = 0; i < 256; ++i) r[dam + 1 + i] = s.data[i];
      std::uint16_t dataCrc = FieldCrc(dd, Bytes(r.begin() + dam, r.begin() + dam + 257));
      if (s.badDataCrc) dataCrc ^= 0x0101;
      r[dam + 257] = static_cast<std::uint8_t>(dataCrc >> 8);
      r[dam + 258] = static_cast<std::uint8_t>(dataCrc & 0xFF);
    }
    out.insert(out.end(), r.begin(), r.end());
  }
  for (int u = 0; u < o.unformattedTracks * sides; ++u) out.insert(out.end(), static_cast<std::size_t>(L), 0);
  return out;
}

Bytes EntryBytes(const DirEntry& e) {
  Bytes b(32, 0);
  b[0] = e.status;
  b[3] = e.endOfFile;
  std::string name = (e.name + "        ").substr(0, 8);
  std::string ext = (e.ext + "   ").substr(0, 3);
  for (int i = 0; i < 8; ++i) b[5 + i] = static_cast<std::uint8_t>(name[i]);
  for (int i = 0; i < 3; ++i) b[13 + i] = static_cast<std::uint8_t>(ext[i]);
  b[20] = static_cast<std::uint8_t>(e.records & 0xFF);
  b[21] = static_cast<std::uint8_t>((e.records >> 8) & 0xFF);
  // Ten bytes remain for extents; longer lists are cut, and the loop after this one pads shorter
  // ones with 0xFF.
  for (std::size_t i = 0; i < e.extentBytes.size() && 22 + i < 32; ++i) b[22 + i] = e.extentBytes[i];
  for (std::size_t i = 22 + e.extentBytes.size(); i < 32; ++i) b[i] = 0xFF;
  return b;
}

// A 256-byte sector holds slots 0 to 7, and the caller has to stay within them.
void PutEntry(Disk& disk, int logicalSector, int slot, const DirEntry& entry) {
  Bytes b = EntryBytes(entry);
  Bytes& d = disk.Data(logicalSector);
  for (int i = 0; i < 32; ++i) d[static_cast<std::size_t>(32 * slot + i)] = b[static_cast<std::size_t>(i)];
}

Bytes SectorPattern(int L) {
  Bytes b(256);
  for (int i = 0; i < 256; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((L * 7 + i) & 0xFF);
  // The formula alone repeats every 256 sectors, so the first two bytes hold the number itself,
  // low byte first: sector 300 starts with 44 and 1.
  b[0] = static_cast<std::uint8_t>(L & 0xFF);
  b[1] = static_cast<std::uint8_t>(L >> 8);
  return b;
}

void FillWithPatterns(Disk& disk) {
  for (std::size_t L = 0; L < disk.sectors.size(); ++L) disk.sectors[L].data = SectorPattern(static_cast<int>(L));
}

Bytes Patterns(int first, int last) {
  Bytes out;
  for (int L = first; L <= last; ++L) {
    Bytes p = SectorPattern(L);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace vorlip::testing
