#pragma once
// Disk image access: loading, identification, geometry scans, sector locator.
#include <cstdio>
#include <filesystem>
#include <string>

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

// Sector locator.
void SplitLogicalSector(State& s, int16 L);
void FindSector(State& s, Window& w);
// The same search without any message box (the numbering probe).
void FindSectorQuietly(State& s);

// What the last search found, in the same terms for every container, so
// that the DOS layer never asks which container it reads.
enum class SectorMark {
  Ordinary,   // data of a file (and every JV1 sector, which records no mark)
  Directory,  // the directory mark: JV3 flag, DMK data mark 0xF8 / 0xFA, IMD
              // deleted data, a dump's directory track (side 0)
  None,       // DMK: no data address mark where the sector's data should begin;
              // IMD: a sector recorded without data
};
struct SectorAnswer {
  bool found = false;  // the sector is on the image (errflg is not 1)
  SectorMark mark = SectorMark::Ordinary;
};
SectorAnswer SearchAnswer(const State& s);

}  // namespace vorlip
