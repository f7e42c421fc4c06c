#pragma once
// Disk image access: loading, identification, geometry scans, sector locator.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "state/state.h"
#include "state/window.h"

namespace vorlip {

// No container this program reads comes near this size; a larger file is
// refused when it is opened.
inline constexpr long long kLargestImage = 32LL << 20;

// Opens `Filename` read-only for AnalyseDisk; shows the open-error message
// and leaves no file open when that fails.  Only a regular file of at most
// kLargestImage bytes is opened, and opening never waits.  Returns why the
// file was not opened ("" when it was).
std::string OpenFile(State& s, Window& w, const std::string& Filename);

// The open of OpenFile: opens `path` for reading without waiting for
// anything (a pipe, a device), then checks the opened file itself.  Null,
// with the reason, unless it is a regular file of at most kLargestImage bytes.
std::FILE* OpenImageFile(const std::filesystem::path& path, std::string& reason);
// The same open for a file of any size (an archive), after the path is
// seen to name a regular file (nothing else is opened): null, with the
// reason, unless it is one.
std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string& reason);
// Up to `size` bytes of the open file `f` from `offset`, read without
// moving its position; the count read (fewer at its end, 0 on an error).
std::size_t PeekFile(std::FILE* f, std::uint8_t* bytes, std::size_t size, long long offset = 0);

// Stages of AnalyseDisk before the directory, in order.
void LoadImage(State& s, Window& w);
enum class Container { JV1, JV3, DMK, Rejected };
Container IdentifyImage(State& s, Window& w);
// DMK header bytes 12-15 carry the signature of an image made for reaching
// real disks, which holds no disk data.
bool HasRealDiskSignature(const State& s);
void SetJv1Geometry(State& s);
void ScanJv3Geometry(State& s);
void ScanDmkGeometry(State& s);

// Reads the ID address mark pointer table of the track record at `start`
// into `table` (bit 15 cleared, at most 31 entries, stopping at a 0 entry);
// returns the number of non-zero entries read.
int ReadPointerTable(const State& s, wide start, FixedTable<int16, kIdamTableSize>& table);

// Each container's part of FindSector: from TrkToFind, SideToFind and
// SecToFind, fpa, errflg and the data mark (jv1.cpp, jv3.cpp, dmk.cpp).
void FindJv1(State& s);
void FindJv3(State& s, Window* w);  // no message box without a window
void FindDmk(State& s);
// The IDs of one DMK track record by sector number, for FindDmkBy.
struct DmkRecordIds {
  wide record = -1;                   // the record they are of, -1 for none
  std::array<std::int8_t, 256> first{};  // the first table entry naming each, -1 for none
};
// FindDmk's answer through `ids`, which it fills for the searched record
// when it holds another: for a walk over many sectors of an image whose
// bytes do not change meanwhile.
void FindDmkBy(State& s, DmkRecordIds& ids);

// Sector locator.
void SplitLogicalSector(State& s, int16 L);
// The same, its search for the track begun at index `from` instead of 0,
// which is left where the search ended: for a walk over ascending L, which
// finds what SplitLogicalSector finds while trkstartsec ascends.
void SplitLogicalSectorFrom(State& s, int16 L, int& from);
void FindSector(State& s, Window& w);
// The same search without any message box (the numbering probe).
void FindSectorQuietly(State& s);
// The same, a DMK record's IDs looked up in `ids` (FindDmkBy).
void FindSectorQuietlyBy(State& s, DmkRecordIds& ids);
// The search for the sector the locator's fields name (message boxes only
// when a window is given): whether it was found with a data mark and its
// 256 bytes lie within the image.
bool FindReadableSector(State& s, Window* w);

// What the last search found, in the same terms for every container, so
// that the DOS layer never asks which container it reads.
enum class SectorMark {
  Ordinary,   // data of a file (and every JV1 sector, which records no mark)
  Directory,  // the directory mark: JV3 flag, DMK data mark 0xF8 / 0xFA, IMD
              // deleted data, a dump's directory track (side 0)
  None,       // DMK: no data address mark where the sector's data should begin;
              // IMD: a sector recorded without data
};
// Whether the bytes of the sector found can be trusted.  The bytes are
// handed out as they are whatever the answer; nothing is ever repaired.
enum class Soundness {
  Sound,
  Crc,      // DMK: the CRC after the sector's ID or after its data disagrees with its bytes
  Flagged,  // JV3: the header entry carries the CRC-error flag; IMD: a data record with an error;
            // HFE: weak cells in the sector's fields
  Missing,  // not on the image, no data mark, or its bytes run past the image's end
};
// "crc", "flagged", "missing" ("sound" for a sound sector).
const char* SoundnessName(Soundness v);

struct SectorAnswer {
  bool found = false;  // the sector is on the image (errflg is not 1)
  SectorMark mark = SectorMark::Ordinary;
};
SectorAnswer SearchAnswer(const State& s);

// The soundness of the sector the last search found, beside its answer
// (sector_soundness.cpp): a DMK sector's CRCs are worked out, so it is
// asked only where it is wanted.  Reads only inside diskbuf, never fails.
Soundness SearchSoundness(const State& s);

// CRC-16 with polynomial 0x1021, no reflection and no final XOR, continued
// from `crc` over `count` bytes every `step`-th byte from `bytes`.
std::uint16_t Crc16(std::uint16_t crc, const std::uint8_t* bytes, long long count, int step = 1);

// A sector of the geometry that is not sound, by the numbers the locator
// searched for.
struct DamagedSector {
  int track = 0;
  int side = 0;
  int sector = 0;  // as recorded (the number searched for)
  Soundness why = Soundness::Missing;
  bool operator==(const DamagedSector&) const = default;
};

// The soundness of sectors by the numbers the locator searched for (the
// same numbers always find the same sector), so that a sector's CRCs are
// worked out once however often it is met.
class SoundnessMap {
 public:
  void Put(int track, int side, int sector, Soundness v);
  // Empty for a sector not put.
  std::optional<Soundness> Find(int track, int side, int sector) const;
  // The same by logical number (DamagedSectors puts both).
  void PutLogical(int32 L, Soundness v);
  std::optional<Soundness> FindLogical(int32 L) const;

 private:
  static long long Key(int track, int side, int sector);
  std::vector<std::uint8_t> known_;    // 0: not put, else 1 + the value
  std::vector<std::uint8_t> logical_;  // the same by logical number
};

// Every logical sector of the geometry (0 to sectorcount - 1) that is not
// sound, in logical order, found through the locator without any message;
// each one's soundness goes into `all` when given.  It moves the locator
// fields.
std::vector<DamagedSector> DamagedSectors(State& s, SoundnessMap* all = nullptr);

}  // namespace vorlip
