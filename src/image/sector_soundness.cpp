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
//   - An HFE file is read as the DMK tracks its cells decode to; a sector
//     with weak cells in its fields is flagged.
//   - JV1 and headerless dumps record nothing but the bytes.
// A sector that is not there, has no data mark, or whose bytes (with their
// CRC) run past the image's end is missing.
#include <array>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define VORLIP_CRC_FOLDING 1
#endif

#include "image/formats.h"
#include "image/image.h"
#include "image/hfe.h"
#include "image/imd.h"
#include "image/sector_map.h"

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

inline std::uint16_t Sixteen(std::uint16_t crc, const std::uint8_t* b) {
  const auto& k = kTables;
  return static_cast<std::uint16_t>(k[15][b[0] ^ (crc >> 8)] ^ k[14][b[1] ^ (crc & 0xFF)] ^ k[13][b[2]] ^
                                    k[12][b[3]] ^ k[11][b[4]] ^ k[10][b[5]] ^ k[9][b[6]] ^ k[8][b[7]] ^
                                    k[7][b[8]] ^ k[6][b[9]] ^ k[5][b[10]] ^ k[4][b[11]] ^ k[3][b[12]] ^
                                    k[2][b[13]] ^ k[1][b[14]] ^ k[0][b[15]]);
}

// The register after 64 more zero bytes, which is linear in the register:
// by its high byte and by its low byte.  A 256-byte block is then taken as
// four runs of 64 bytes side by side, three of them from a zero register,
// and joined: CRC(r, X Y) = Shift(CRC(r, X)) ^ CRC(0, Y).
constexpr int kRun = 64;
constexpr std::array<Table, 2> ShiftTables() {
  std::array<Table, 2> t{};
  const Table first = FirstTable();
  for (int half = 0; half < 2; ++half)
    for (int b = 0; b < 256; ++b) {
      std::uint16_t crc = static_cast<std::uint16_t>(half == 0 ? b << 8 : b);
      for (int i = 0; i < kRun; ++i) crc = static_cast<std::uint16_t>((crc << 8) ^ first[crc >> 8]);
      t[static_cast<std::size_t>(half)][static_cast<std::size_t>(b)] = crc;
    }
  return t;
}

constexpr std::array<Table, 2> kShift = ShiftTables();

inline std::uint16_t Shift(std::uint16_t crc) { return static_cast<std::uint16_t>(kShift[0][crc >> 8] ^ kShift[1][crc & 0xFF]); }

// The register after the three sync bytes, from 0xFFFF.
constexpr std::uint16_t AfterSync() {
  std::uint16_t crc = 0xFFFF;
  const Table first = FirstTable();
  for (int i = 0; i < 3; ++i) crc = static_cast<std::uint16_t>((crc << 8) ^ first[((crc >> 8) ^ kDmkSyncByte) & 0xFF]);
  return crc;
}
constexpr std::uint16_t kAfterSync = AfterSync();

// Whether the `count` units of `step` bytes from `pos` lie inside the image.
bool Inside(const State& s, wide pos, wide count, int step) {
  return pos >= 0 && count >= 0 && pos + (count - 1) * step < static_cast<wide>(s.fileend);
}

// The CRC-16 of an address mark's field: the sync bytes on double density,
// then `count` units from `pos` (the mark first, as the caller gives it).
std::uint16_t FieldCrc(const State& s, bool doubleDensity, std::uint8_t mark, wide pos, wide count, int step) {
  std::uint16_t crc = 0xFFFF;
  if (doubleDensity) crc = kAfterSync;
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
  // An HFE track's weak cells make whatever they hold untrustworthy, even
  // where the CRC happens to agree.
  if (s.extra.hfe && ((f.idMark >= 0 && HasWeakBytes(s, f.idMark, f.idMark + 7 * step - 1)) ||
                      HasWeakBytes(s, data - step, crcAt + 2 * step - 1)))
    return Soundness::Flagged;
  return Soundness::Sound;
}

#ifdef VORLIP_CRC_FOLDING
// With carry-less multiplication: the bytes as one polynomial, folded 64
// bytes a step into four 128-bit parts that stay congruent to it modulo the
// CRC polynomial (A·x^k + B ≡ A·(x^k mod P) + B), the parts then folded
// into one, whose 16 bytes the tables finish.  The register at the start is
// added to the first two bytes, as the CRC of the register followed by the
// bytes is the CRC from zero of the bytes with it added.
bool HasCarrylessMultiply() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (c & bit_SSSE3);
}

// x^k modulo the polynomial x^16 + x^12 + x^5 + 1.
constexpr std::uint64_t PowerMod(int k) {
  std::uint32_t r = 1;
  for (int i = 0; i < k; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x11021;
  }
  return r;
}

// Sixteen bytes from `at`, the first the most significant.
__attribute__((target("pclmul,ssse3"))) inline __m128i Load(const std::uint8_t* bytes, __m128i reverse, long long at) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), reverse);
}

__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i x, __m128i constants, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x11), _mm_clmulepi64_si128(x, constants, 0x00)),
                       next);
}

// `count` at least 64; returns the register and leaves the last count % 16
// bytes to the caller (`done` is set to the bytes taken).
__attribute__((target("pclmul,ssse3"))) std::uint16_t FoldedCrc(std::uint16_t crc, const std::uint8_t* bytes,
                                                                 long long count, long long& done) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i by512 = _mm_set_epi64x(static_cast<long long>(PowerMod(512 + 64)), static_cast<long long>(PowerMod(512)));
  const __m128i by128 = _mm_set_epi64x(static_cast<long long>(PowerMod(128 + 64)), static_cast<long long>(PowerMod(128)));
  __m128i x0 = _mm_xor_si128(Load(bytes, reverse, 0), _mm_set_epi64x(static_cast<long long>(static_cast<std::uint64_t>(crc) << 48), 0));
  __m128i x1 = Load(bytes, reverse, 16), x2 = Load(bytes, reverse, 32), x3 = Load(bytes, reverse, 48);
  long long i = 64;
  for (; i + 64 <= count; i += 64) {
    x0 = Fold(x0, by512, Load(bytes, reverse, i));
    x1 = Fold(x1, by512, Load(bytes, reverse, i + 16));
    x2 = Fold(x2, by512, Load(bytes, reverse, i + 32));
    x3 = Fold(x3, by512, Load(bytes, reverse, i + 48));
  }
  x1 = Fold(x0, by128, x1);
  x2 = Fold(x1, by128, x2);
  x3 = Fold(x2, by128, x3);
  for (; i + 16 <= count; i += 16) x3 = Fold(x3, by128, Load(bytes, reverse, i));
  done = i;
  alignas(16) std::uint8_t part[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(part), _mm_shuffle_epi8(x3, reverse));
  return Sixteen(0, part);
}
#endif

}  // namespace

std::uint16_t Crc16(std::uint16_t crc, const std::uint8_t* bytes, long long count, int step) {
  if (step != 1) {
    for (long long i = 0; i < count; ++i) crc = Step(crc, bytes[i * step]);
    return crc;
  }
  long long i = 0;
#ifdef VORLIP_CRC_FOLDING
  static const bool folding = HasCarrylessMultiply();
  if (folding && count >= 64) {
    crc = FoldedCrc(crc, bytes, count, i);
    for (; i < count; ++i) crc = Step(crc, bytes[i]);
    return crc;
  }
#endif
  for (; i + 4 * kRun <= count; i += 4 * kRun) {
    const std::uint8_t* b = bytes + i;
    std::uint16_t a = crc, c1 = 0, c2 = 0, c3 = 0;
    for (int j = 0; j < kRun; j += kSlice) {
      a = Sixteen(a, b + j);
      c1 = Sixteen(c1, b + kRun + j);
      c2 = Sixteen(c2, b + 2 * kRun + j);
      c3 = Sixteen(c3, b + 3 * kRun + j);
    }
    crc = static_cast<std::uint16_t>(Shift(static_cast<std::uint16_t>(Shift(static_cast<std::uint16_t>(Shift(a) ^ c1)) ^ c2)) ^ c3);
  }
  for (; i + kSlice <= count; i += kSlice) crc = Sixteen(crc, bytes + i);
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

void SoundnessMap::PutLogical(int32 L, Soundness v) {
  if (L < 0 || L > INT16_MAX) return;
  if (static_cast<std::size_t>(L) >= logical_.size()) logical_.resize(static_cast<std::size_t>(L) + 1, 0);
  logical_[static_cast<std::size_t>(L)] = static_cast<std::uint8_t>(1 + static_cast<int>(v));
}

std::optional<Soundness> SoundnessMap::FindLogical(int32 L) const {
  if (L < 0 || static_cast<std::size_t>(L) >= logical_.size() || logical_[static_cast<std::size_t>(L)] == 0)
    return std::nullopt;
  return static_cast<Soundness>(logical_[static_cast<std::size_t>(L)] - 1);
}

std::vector<DamagedSector> DamagedSectors(State& s, SoundnessMap* all) {
  std::vector<DamagedSector> damaged;
  if (s.extra.sectors) {
    for (const PhysicalTrack& t : s.extra.sectors->Tracks())
      for (const PhysicalSector& sector : t.sectors) {
        if (all) all->Put(t.cylinder, t.head, sector.id, sector.soundness);
        if (sector.soundness != Soundness::Sound) damaged.push_back({t.cylinder, t.head, sector.id, sector.soundness});
      }
    return damaged;
  }
  // Over an ascending table of track starts each split resumes where the
  // last one ended.
  bool ascending = true;
  const int within = s.tracks < kTrackTableSize ? s.tracks : kTrackTableSize;
  for (int t = 1; t < within; ++t) ascending = ascending && s.trkstartsec.at(t - 1) <= s.trkstartsec.at(t);
  int from = 0;
  DmkRecordIds ids;  // the image's bytes stay as they are through the walk
  if (all) all->PutLogical(s.sectorcount - 1, Soundness::Missing);  // room for every number at once
  for (int32 L = 0; L < s.sectorcount; ++L) {
    Soundness why = Soundness::Missing;
    try {
      if (!ascending) from = 0;
      SplitLogicalSectorFrom(s, Checked16(L), from);
      FindSectorQuietlyBy(s, ids);
      why = SearchSoundness(s);
    } catch (const RunTimeFailure&) {
      why = Soundness::Missing;
    }
    if (all) {
      all->Put(s.TrkToFind, s.SideToFind, s.SecToFind, why);
      all->PutLogical(L, why);
    }
    if (why != Soundness::Sound) damaged.push_back({s.TrkToFind, s.SideToFind, s.SecToFind, why});
  }
  return damaged;
}

}  // namespace vorlip
