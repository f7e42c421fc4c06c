// Whether a sector the locator found can be trusted, in the same terms for
// every container:
//   - DMK keeps two CRC bytes (high byte first) after every ID field and
//     after every sector's data.  Both are CRC-16 (polynomial 0x1021, start
//     0xFFFF, no reflection, no final XOR): the ID's over the three 0xA1
//     sync bytes (double density only), 0xFE and the four ID bytes; the
//     data's over the sync bytes, the data mark and the 256 data bytes.  On
//     a sector stored with every byte written twice every second byte
//     counts.
//   - JV3 keeps a CRC-error flag (0x08) in the flags byte of each header
//     entry.
//   - IMD gives each sector a data record type, some of which say the
//     data was read with an error.
//   - JV1 and headerless dumps record nothing but the bytes.
// A sector that is not there, has no data mark, or whose bytes (with their
// CRC) run past the image's end is missing.
#include <array>

#include "image/formats.h"
#include "image/image.h"
#include "image/imd.h"

namespace vorlip {

namespace {

using Table = std::array<std::uint16_t, 256>;

constexpr Table FirstTable() {
  Table t{};
  for (int b = 0; b < 256; ++b) {
    std::uint16_t crc = static_cast<std::uint16_t>(b << 8);
    for (int k = 0; k < 8; ++k) crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    t[static_cast<std::size_t>(b)] = crc;
  }
  return t;
}

// Table k: the CRC of a byte followed by k zero bytes, so that sixteen
// bytes are taken at once (every sector's CRCs are worked out when a disk
// is listed).
constexpr int kSlice = 16;
constexpr std::array<Table, kSlice> Tables() {
  std::array<Table, kSlice> t{};
  t[0] = FirstTable();
  for (std::size_t k = 1; k < kSlice; ++k)
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint16_t previous = t[k - 1][b];
      t[k][b] = static_cast<std::uint16_t>((previous << 8) ^ t[0][previous >> 8]);
    }
  return t;
}

constexpr std::array<Table, kSlice> kTables = Tables();

inline std::uint16_t Step(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ kTables[0][((crc >> 8) ^ byte) & 0xFF]);
}

constexpr std::uint8_t kSync[3] = {kDmkSyncByte, kDmkSyncByte, kDmkSyncByte};

// Whether the `count` units of `step` bytes from `pos` lie inside the image.
bool Inside(const State& s, wide pos, wide count, int step) {
  return pos >= 0 && count >= 0 && pos + (count - 1) * step < static_cast<wide>(s.fileend);
}

// The CRC-16 of an address mark's field: the sync bytes on double density,
// then `count` units from `pos` (the mark first, as the caller gives it).
std::uint16_t FieldCrc(const State& s, bool doubleDensity, std::uint8_t mark, wide pos, wide count, int step) {
  std::uint16_t crc = 0xFFFF;
  if (doubleDensity) crc = Crc16(crc, kSync, 3);
  crc = Step(crc, mark);
  return Crc16(crc, s.diskbuf.range(pos, (count - 1) * step + 1), count, step);
}

std::uint16_t StoredCrc(const State& s, wide pos, int step) {
  return static_cast<std::uint16_t>(s.diskbuf.at(pos) * 256 + s.diskbuf.at(pos + step));
}

Soundness DmkSoundness(const State& s) {
  const FoundSector& f = s.foundSector;
  const int step = f.doubled ? 2 : 1;
  if (f.idMark >= 0) {
    // Track, side, sector and size code, then the CRC.
    const wide id = f.idMark + step;
    if (!Inside(s, id, 6, step)) return Soundness::Missing;
    if (FieldCrc(s, f.doubleDensity, kDmkIdMark, id, 4, step) != StoredCrc(s, id + 4 * step, step)) return Soundness::Crc;
  }
  // The data, rewritten as single bytes on a doubled sector (its CRC stays
  // where it was written, after the 512 doubled bytes).
  const wide data = static_cast<wide>(s.fpa);
  if (static_cast<double>(data) != s.fpa || !Inside(s, data, kSectorSize, 1)) return Soundness::Missing;
  const wide crcAt = data + static_cast<wide>(step) * kSectorSize;
  if (!Inside(s, crcAt, 2, step)) return Soundness::Missing;
  const std::uint8_t mark = static_cast<std::uint8_t>(s.datamarkDmk);
  if (FieldCrc(s, f.doubleDensity, mark, data, kSectorSize, 1) != StoredCrc(s, crcAt, step)) return Soundness::Crc;
  return Soundness::Sound;
}

}  // namespace

std::uint16_t Crc16(std::uint16_t crc, const std::uint8_t* bytes, long long count, int step) {
  if (step != 1) {
    for (long long i = 0; i < count; ++i) crc = Step(crc, bytes[i * step]);
    return crc;
  }
  long long i = 0;
  for (; i + kSlice <= count; i += kSlice) {
    const std::uint8_t* b = bytes + i;
    const auto& k = kTables;
    crc = static_cast<std::uint16_t>(k[15][b[0] ^ (crc >> 8)] ^ k[14][b[1] ^ (crc & 0xFF)] ^ k[13][b[2]] ^
                                     k[12][b[3]] ^ k[11][b[4]] ^ k[10][b[5]] ^ k[9][b[6]] ^ k[8][b[7]] ^
                                     k[7][b[8]] ^ k[6][b[9]] ^ k[5][b[10]] ^ k[4][b[11]] ^ k[3][b[12]] ^
                                     k[2][b[13]] ^ k[1][b[14]] ^ k[0][b[15]]);
  }
  for (; i < count; ++i) crc = Step(crc, bytes[i]);
  return crc;
}

const char* SoundnessName(Soundness v) {
  switch (v) {
    case Soundness::Sound: return "sound";
    case Soundness::Crc: return "crc";
    case Soundness::Flagged: return "flagged";
    case Soundness::Missing: return "missing";
  }
  return "missing";
}

Soundness SearchSoundness(const State& s) {
  const SectorAnswer answer = SearchAnswer(s);
  if (!answer.found || answer.mark == SectorMark::None) return Soundness::Missing;
  const bool beyondThree = s.extra.imd || s.extra.dump;
  if (s.dmkflag != 0 && !beyondThree) return DmkSoundness(s);
  const double end = s.fpa + kSectorSize;
  if (!(s.fpa >= 0 && end <= static_cast<double>(s.fileend))) return Soundness::Missing;
  if (s.extra.imd) return ImdRecordDataError(s.extra.imdRecord) ? Soundness::Flagged : Soundness::Sound;
  if (s.jv1 == 0 && !beyondThree && (s.foundSector.jv3Flags & kJv3CrcError) != 0) return Soundness::Flagged;
  return Soundness::Sound;
}

long long SoundnessMap::Key(int track, int side, int sector) {
  if (track < 0 || track >= kTrackTableSize || side < 0 || side > 1 || sector < 0 || sector > 255) return -1;
  return (static_cast<long long>(track) * 2 + side) * 256 + sector;
}

void SoundnessMap::Put(int track, int side, int sector, Soundness v) {
  const long long key = Key(track, side, sector);
  if (key < 0) return;
  if (known_.empty()) known_.assign(static_cast<std::size_t>(kTrackTableSize) * 2 * 256, 0);
  known_[static_cast<std::size_t>(key)] = static_cast<std::uint8_t>(1 + static_cast<int>(v));
}

std::optional<Soundness> SoundnessMap::Find(int track, int side, int sector) const {
  const long long key = Key(track, side, sector);
  if (key < 0 || known_.empty() || known_[static_cast<std::size_t>(key)] == 0) return std::nullopt;
  return static_cast<Soundness>(known_[static_cast<std::size_t>(key)] - 1);
}

std::vector<DamagedSector> DamagedSectors(State& s, SoundnessMap* all) {
  std::vector<DamagedSector> damaged;
  for (int32 L = 0; L < s.sectorcount; ++L) {
    Soundness why = Soundness::Missing;
    try {
      SplitLogicalSector(s, Checked16(L));
      FindSectorQuietly(s);
      why = SearchSoundness(s);
    } catch (const RunTimeFailure&) {
      why = Soundness::Missing;
    }
    if (all) all->Put(s.TrkToFind, s.SideToFind, s.SecToFind, why);
    if (why != Soundness::Sound) damaged.push_back({s.TrkToFind, s.SideToFind, s.SecToFind, why});
  }
  return damaged;
}

}  // namespace vorlip
