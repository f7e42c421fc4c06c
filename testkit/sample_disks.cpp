#include "testkit/sample_disks.h"

#include <cstdint>

#include "testkit/content_files.h"
#include "testkit/hfe_builder.h"
#include "testkit/imd_builder.h"
#include "testkit/layout48_disk.h"
#include "testkit/other_tools_dmk.h"

namespace vorlip::samples {

using testing::DirEntry;
using testing::Disk;
using testing::DiskShape;
using testing::DmkOptions;

namespace {

constexpr int kDirTrack = 17;

std::uint8_t Pair(int granule, int count) {
  return static_cast<std::uint8_t>((granule << 5) | ((count - 1) & 0x1F));
}

int Granule(int sectorsPerSide) { return sectorsPerSide == 18 ? 6 : 5; }

// Logical position of the first directory sector (track 17, side 0, first sector).
int DirStart(const DiskShape& shape) { return kDirTrack * shape.sides * shape.sectorsPerSide; }

// Empties the directory track's sectors so that only the entries put there are listed.
void ClearDirectory(Disk& disk) {
  for (auto& s : disk.sectors)
    if (s.track == kDirTrack) s.data.assign(256, 0);
}

// A directory that exercises the extraction: whole-track and partial
// extents, a file spanning tracks, a link to an extension entry, entries
// that are not listed, two entries of the same name, names with blanks,
// bytes above 127, separators and dots.  Files lie on tracks 1 to 14.
void SmallDirectory(Disk& disk, const DiskShape& shape) {
  ClearDirectory(disk);
  const int perTrack = shape.sides * shape.sectorsPerSide;
  const int g = Granule(shape.sectorsPerSide);
  const int granulesPerTrack = perTrack / g;
  const int first = DirStart(shape) + 2;  // where the listing begins
  auto put = [&](int sector, int slot, const DirEntry& e) { testing::PutEntry(disk, first + sector, slot, e); };

  put(0, 0, {0x10, "PROG", "BAS", perTrack - 1, {1, Pair(0, granulesPerTrack), 0xFF}});
  put(0, 1, {0x10, "LEDGER", "DAT", 0, {2, Pair(0, 1), 3, Pair(1, 1), 0xFF}});
  put(0, 2, {0x10, "BIG", "CMD", 3 * perTrack, {4, Pair(0, 3 * granulesPerTrack < 32 ? 3 * granulesPerTrack : 32), 0xFF}});
  put(0, 3, {0x10, "LINKED", "TXT", 0, {8, Pair(0, 1), 0xFE, static_cast<std::uint8_t>((2 << 5) | 1)}});
  put(1, 2, {0x90, "", "", 0, {9, Pair(0, 2), 0xFF}});  // the extension entry of LINKED/TXT
  put(0, 4, {0x00, "GONE", "DAT", 1, {10, Pair(0, 1), 0xFF}});
  put(0, 5, {0x10, "PROG", "BAS", 1, {12, Pair(0, 1), 0xFF}});
  put(0, 6, {0x10, "A B", "", 2, {13, Pair(0, 1), 0xFF}});
  put(0, 7, {0x80, "../\xC4x.", "/\x01.", 1, {14, Pair(0, 1), 0xFF}});
  put(1, 0, {0x10, "SHORT", "DAT", 500, {5, Pair(0, 1), 0xFF}});
  put(1, 1, {0x5F, "SYS0", "SYS", 1, {0, Pair(0, 1), 0xFF}});
  put(2, 0, {0x10, "NOEXT", "", 1, {0xFF}});  // no extent: the first pair is decoded all the same
}

// Every data track in files of one or two tracks, all listed: the
// benchmark's copy of every file reads nearly every sector of the disk.
void FullDirectory(Disk& disk, const DiskShape& shape, int lastTrack) {
  ClearDirectory(disk);
  const int perTrack = shape.sides * shape.sectorsPerSide;
  const int granulesPerTrack = perTrack / Granule(shape.sectorsPerSide);
  const int first = DirStart(shape) + 2;
  int n = 0;
  for (int t = 0; t <= lastTrack; ++t) {
    if (t == kDirTrack) continue;
    bool two = n % 2 == 1 && t + 1 <= lastTrack && t + 1 != kDirTrack;
    DirEntry e{0x10, "F" + std::to_string(n), "DAT", two ? 2 * perTrack : perTrack, {}};
    e.extentBytes = {static_cast<std::uint8_t>(t), Pair(0, granulesPerTrack)};
    if (two) {
      e.extentBytes.push_back(static_cast<std::uint8_t>(t + 1));
      e.extentBytes.push_back(Pair(0, granulesPerTrack));
      ++t;
    }
    e.extentBytes.push_back(0xFF);
    testing::PutEntry(disk, first + n / 8, n % 8, e);
    ++n;
  }
}

void NewdosMarker(Disk& disk, int logical, int lumpGranules) {
  disk.Data(logical)[239] = 0xA5;
  disk.Data(logical)[5] = static_cast<std::uint8_t>(lumpGranules);
}

// The first three bytes that make a file JV1.
Bytes Jv1Signature(Bytes jv1) {
  jv1[0] = 0x00;
  jv1[1] = 0xFE;
  jv1[2] = 0x11;
  return jv1;
}

Disk Standard(const DiskShape& shape, bool small = true) {
  Disk disk = testing::StandardDisk(shape);
  testing::FillWithPatterns(disk);
  if (small) SmallDirectory(disk, shape);
  return disk;
}

DiskShape Shape(int tracks, int sides, int spt, bool dd, int firstSector = 0) {
  DiskShape s;
  s.tracks = tracks;
  s.sides = sides;
  s.sectorsPerSide = spt;
  s.doubleDensity = dd;
  s.firstSector = firstSector;
  s.dirTrack = kDirTrack;
  return s;
}

// 80 tracks of two sides of 18 sectors, then 21 sectors of track 80: 2,901.
Disk FullJv3Disk() {
  DiskShape shape = Shape(80, 2, 18, true);
  Disk disk = testing::StandardDisk(shape);
  for (int k = 0; k < 21; ++k) {
    testing::RecordedSector s;
    s.track = 80;
    s.side = k < 18 ? 0 : 1;
    s.number = k < 18 ? k : k - 18;
    s.doubleDensity = true;
    disk.sectors.push_back(s);
  }
  testing::FillWithPatterns(disk);
  return disk;
}

}  // namespace

Bytes LargestJv1() {
  DiskShape shape = Shape(80, 1, 10, false);
  Disk disk = Standard(shape, false);
  FullDirectory(disk, shape, 79);
  return Jv1Signature(testing::ToJv1(disk));
}

Bytes LargestJv3() {
  DiskShape shape = Shape(80, 2, 18, true);
  Disk disk = FullJv3Disk();
  FullDirectory(disk, shape, 79);
  return testing::ToJv3(disk);
}

Bytes LargestDmk() {
  DiskShape shape = Shape(80, 2, 18, true);
  Disk disk = Standard(shape, false);
  FullDirectory(disk, shape, 79);
  return testing::ToDmk(disk);
}

Bytes LargestOtherToolsDmk() {
  DiskShape shape = Shape(80, 2, 18, true);
  Disk disk = Standard(shape, false);
  FullDirectory(disk, shape, 79);
  // The last track's IDs give a track byte beyond the track tables, which
  // ends the standard reading in a run-time failure, as on real such files.
  return testing::ToOtherToolsDmk(disk, {.trackLength = 6400, .oddTrackByteOn = 79, .oddTrackByte = 200});
}

Bytes LargestImd() {
  DiskShape shape = Shape(80, 2, 18, true);
  Disk disk = Standard(shape, false);
  FullDirectory(disk, shape, 79);
  return testing::ToImd(testing::ImdFromDisk(disk));
}

Bytes LargestHfe() { return testing::ToHfe(LargestDmk()); }

Bytes RealShapedJv3() {
  DiskShape shape = Shape(80, 2, 18, true);
  Disk disk = Standard(shape, false);
  ClearDirectory(disk);
  const int perTrack = shape.sides * shape.sectorsPerSide;
  const int g = Granule(shape.sectorsPerSide);
  const int granulesPerTrack = perTrack / g;
  const int first = DirStart(shape) + 2;
  static const char* const kExtensions[] = {"BAS", "CMD", "TXT", "DAT"};
  int track = 1, granule = 0;
  for (int n = 0; n < 72; ++n) {
    const int granules = 1 + n * 5 % 6;
    if (granule + granules > granulesPerTrack) ++track, granule = 0;
    if (track == kDirTrack) ++track;
    const int sectors = granules * g - n % 3;
    DirEntry e{0x10, "FILE" + std::to_string(n), kExtensions[n % 4], sectors, {}};
    e.extentBytes = {static_cast<std::uint8_t>(track), Pair(granule, granules), 0xFF};
    testing::PutEntry(disk, first + n / 8, n % 8, e);
    // What the files hold, by kind: a program's lines to its end mark in
    // the last sector, a load module's first block, lines of text to the
    // end.
    const int start = track * perTrack + granule * g;
    testing::Bytes program{0xFF};
    if (n % 4 == 0) {
      std::vector<testing::ProgramLine> lines;
      for (unsigned number = 10; program.size() + 40 < static_cast<std::size_t>(sectors) * 256 - 80; number += 10) {
        lines.push_back({number, testing::Bytes(35, static_cast<std::uint8_t>('A' + number % 26))});
        program.resize(program.size() + 40);
      }
      program = testing::TokenisedProgram(lines);
      program.resize(static_cast<std::size_t>(sectors) * 256, 0);
    }
    for (int k = 0; k < sectors; ++k) {
      testing::Bytes& data = disk.Data(start + k);
      if (n % 4 == 0) {
        data.assign(program.begin() + k * 256, program.begin() + (k + 1) * 256);
      } else if (n % 4 == 2) {
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = i % 40 == 39 ? '\r' : static_cast<std::uint8_t>('A' + (i + k) % 26);
      } else if (k == 0) {
        data[0] = n % 4 == 0 ? 0xFF : n % 4 == 1 ? 0x01 : 0x00;
      }
    }
    granule += granules;
  }
  return testing::ToJv3(disk);
}

std::vector<Sample> SeedImages() {
  std::vector<Sample> out;
  auto add = [&](std::string name, Bytes bytes) { out.push_back({std::move(name) + ".dsk", std::move(bytes)}); };

  // JV1
  {
    DiskShape shape = Shape(40, 1, 10, false);
    Disk disk = Standard(shape);
    Bytes jv1 = Jv1Signature(testing::ToJv1(disk));
    add("jv1-40", jv1);
    Bytes cut(jv1.begin(), jv1.begin() + 30 * 2560);
    add("jv1-cut-30-tracks", cut);
    NewdosMarker(disk, 2, 2);
    add("jv1-newdos", Jv1Signature(testing::ToJv1(disk)));
    add("jv1-80-full", LargestJv1());
  }

  // JV3
  add("jv3-40-sd-10", testing::ToJv3(Standard(Shape(40, 1, 10, false))));
  add("jv3-40-dd-18", testing::ToJv3(Standard(Shape(40, 1, 18, true))));
  add("jv3-40-dd-2-sides", testing::ToJv3(Standard(Shape(40, 2, 18, true))));
  add("jv3-40-from-1", testing::ToJv3(Standard(Shape(40, 1, 10, false, 1))));
  {
    Disk disk = Standard(Shape(40, 1, 18, true));
    for (auto& s : disk.sectors)
      if (s.track == 0) s.doubleDensity = false;
    add("jv3-mixed-density", testing::ToJv3(disk));
  }
  {
    DiskShape shape = Shape(40, 1, 18, true);
    Disk disk = Standard(shape);
    NewdosMarker(disk, 2, 3);
    add("jv3-newdos-track-0", testing::ToJv3(disk));
    Disk later = Standard(shape);
    NewdosMarker(later, 18 + 2, 2);
    add("jv3-newdos-track-1", testing::ToJv3(later));
  }
  add("jv3-empty-table", testing::ToJv3(Disk{}));
  add("jv3-full-2901", LargestJv3());

  // DMK
  DmkOptions sd;
  sd.trackLength = 3264;
  add("dmk-40-sd-10", testing::ToDmk(Standard(Shape(40, 1, 10, false)), sd));
  add("dmk-40-dd-18", testing::ToDmk(Standard(Shape(40, 1, 18, true))));
  add("dmk-40-dd-2-sides", testing::ToDmk(Standard(Shape(40, 2, 18, true))));
  add("dmk-40-from-1", testing::ToDmk(Standard(Shape(40, 1, 18, true, 1))));
  {
    DmkOptions late;
    late.lateDataMark = 1;
    add("dmk-late-data-mark", testing::ToDmk(Standard(Shape(40, 1, 18, true)), late));
    DmkOptions jitter;
    jitter.idJitter = 3;
    add("dmk-id-jitter", testing::ToDmk(Standard(Shape(40, 1, 18, true)), jitter));
    DmkOptions blank;
    blank.unformattedTracks = 2;
    add("dmk-unformatted-tail", testing::ToDmk(Standard(Shape(40, 1, 18, true)), blank));
    DmkOptions real;
    real.realDiskSignature = true;
    add("dmk-real-disk", testing::ToDmk(Standard(Shape(40, 1, 18, true)), real));
  }
  {
    Disk disk = Standard(Shape(40, 1, 18, true));
    NewdosMarker(disk, 2, 3);
    add("dmk-newdos", testing::ToDmk(disk));
  }
  add("dmk-80-2-sides-full", LargestDmk());

  // A directory of 48-byte entries in both containers, and a near miss.
  add("jv3-48-byte-entries", testing::SampleLayout48Disk().Jv3());
  add("dmk-48-byte-entries", testing::SampleLayout48Disk().Dmk());
  {
    testing::Layout48Disk wrongHash = testing::SampleLayout48Disk();
    wrongHash.IndexByte(0, wrongHash.Index()[0] ^ 0x01);
    add("jv3-48-byte-entries-wrong-hash", wrongHash.Jv3());
  }

  // DMK files as other tools write them.
  for (auto& kind : testing::OtherToolsDisks()) add("dmk-other-tools-" + kind.name, std::move(kind.image));
  add("dmk-other-tools-48-byte-entries-marks-at-33",
      testing::ToOtherToolsDmk(testing::SampleLayout48Disk({.markEverySector = false}).disk(),
                               {.trackLength = 6400, .doubleDensityMarkDistance = 33}));

  // Files the identification rejects or cannot finish.
  add("empty", {});
  add("one-byte", {0x00});
  add("jv1-prefix-only", {0x00, 0xFE, 0x11});
  add("no-header", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  add("dmk-header-only", {0, 40, 0x00, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  return out;
}

}  // namespace vorlip::samples
