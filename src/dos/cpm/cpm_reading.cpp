// The CP/M reading on the shared record: which container's sectors to read
// (an IMD file by its header, a DMK file by its header or its structure, a
// JV3 file by its header table, else a headerless dump of one of the known
// shapes, its size a whole number of cylinders), the summary, the listing,
// and the facts, checks and copies of listed records.
#include "dos/cpm/cpm_reading.h"

#include <algorithm>

#include "dos/cpm/cpm.h"
#include "image/dmk_other_tools.h"
#include "image/formats.h"
#include "image/imd.h"
#include "image/sector_map.h"

namespace vorlip {

namespace {

constexpr int kFewestDumpCylinders = 35;
constexpr int kMostDumpCylinders = 83;

std::string N(wide x) { return x >= 0 ? " " + std::to_string(x) : std::to_string(x); }

bool LooksLikeJv3(const State& s) {
  if (s.fileend < kJv3DataStart) return false;
  const int first = s.diskbuf.at(0);
  return first != kJv3FreeEntry && s.diskbuf.at(3) == first && s.diskbuf.at(6) == first && s.diskbuf.at(9) == first;
}

bool LooksLikeDmk(const State& s) {
  if (s.fileend <= kDmkHeaderSize) return false;
  const int length = s.diskbuf.at(2) + 256 * s.diskbuf.at(3);
  return length == kDmkDoubleDensityTrack || length == kDmkSingleDensityTrack || PassesDmkStructureTest(s);
}

// The first reading of the image as CP/M, trying its maps in order (IMD by
// its header; else DMK, JV3, then the dumps of the known shapes its size
// fits); each map is made only when the ones before it were not taken.
// The map tried holds the image's bytes (diskbuf's, not a copy); they go
// back to diskbuf unless its disk is taken.
std::shared_ptr<const CpmDisk> FirstCpmDisk(State& s) {
  std::shared_ptr<const CpmDisk> disk;
  auto tried = [&disk, &s](std::optional<SectorMap> made) {
    if (!made || made->Tracks().empty()) return false;
    const auto map = std::make_shared<SectorMap>(std::move(*made));
    map->KeepImage(std::move(s.diskbuf.bytes()));
    try {
      disk = RecogniseCpm(map);
    } catch (...) {
      s.diskbuf.bytes() = map->ReleaseImage();
      throw;
    }
    if (!disk) s.diskbuf.bytes() = map->ReleaseImage();
    return disk != nullptr;
  };
  if (LooksLikeImd(s)) {
    tried(ImdSectorMap(s));
    return disk;
  }
  if (LooksLikeDmk(s) && tried(DmkSectorMap(s))) return disk;
  if (LooksLikeJv3(s) && tried(Jv3SectorMap(s))) return disk;
  std::vector<DumpShape> shapes;
  for (const CpmParameters& p : CpmShapes()) {
    const DumpShape shape{0, p.sides, p.sectorsPerTrack, p.sectorSize, p.firstId, p.firstIdSide1};
    const wide cylinder = shape.TrackBytes() * shape.sides;
    if (s.fileend % cylinder != 0) continue;
    const wide cylinders = s.fileend / cylinder;
    if (cylinders < kFewestDumpCylinders || cylinders > kMostDumpCylinders) continue;
    if (std::any_of(shapes.begin(), shapes.end(), [&](const DumpShape& t) {
          return t.sides == shape.sides && t.sectors == shape.sectors && t.size == shape.size &&
                 t.firstId == shape.firstId && t.firstIdSide1 == shape.firstIdSide1;
        }))
      continue;
    shapes.push_back(shape);
    DumpShape whole = shape;
    whole.cylinders = static_cast<int>(cylinders);
    if (tried(DumpSectorMap(s, whole))) return disk;
  }
  return disk;
}

void PrintSummary(State& s, Window& w) {
  w.SetText(TextBox::Txtfiletype, s.filetype);
  w.SetDrawColor(kBlack);
  w.DrawRectangle(1200, 500, 8800, 680, SystemColour::ButtonFace);
  w.SetDrawPosition(1300, 500);
  w.PrintText(s.Disktype);
}

int RecordsPerSector(const CpmDisk& disk) { return std::max(1, disk.Parameters().sectorSize / kCpmRecord); }

// The records from `n` on, up to `end`, that lie in n's sector.
wide SectorPart(wide n, wide end, int perSector) { return std::min<wide>(end - n, perSector - n % perSector); }

const CpmRecord& RecordAt(const State& s, wide record) {
  if (!s.cpm || record < 0 || record >= static_cast<wide>(s.cpm->records.size()))
    Fail(FailureKind::EntryBeyondDirectory, "the entry lies outside the directory");
  return s.cpm->records[static_cast<std::size_t>(record)];
}

}  // namespace

bool ReadCpm(State& s, Window& w) {
  const std::shared_ptr<const CpmDisk> disk = FirstCpmDisk(s);
  if (!disk) return false;

  const CpmParameters& p = disk->Parameters();
  const SectorMap& map = disk->Map();
  s.cpm = disk;
  s.extra.sectors = disk->SharedMap();
  s.jv1 = 0;
  s.dmkflag = 0;
  // An HFE file's tracks were decoded to DMK records before this reading.
  s.filetype = s.extra.hfe ? "HFE" : map.Container();
  bool single = false, dual = false;
  int32 sectors = 0;
  for (const PhysicalTrack& t : map.Tracks())
    for (const PhysicalSector& sector : t.sectors) {
      (sector.doubleDensity ? dual : single) = true;
      sectors = Checked32(static_cast<wide>(sectors) + 1);
    }
  s.dens = single && dual ? 3 : dual ? 2 : 1;
  s.tracks = static_cast<int16>(map.Cylinders());
  s.sides = static_cast<int16>(p.sides);
  s.spt = static_cast<int16>(p.sectorsPerTrack);
  s.sectorcount = sectors;
  s.dd = s.dens == 3 ? "   Dual/Density" : s.dens == 2 ? "   D/Density" : "   S/Density";
  s.sda = s.sides == 2 ? "  D/Sided" : "  S/Sided";
  s.Disktype = N(s.tracks) + " Track" + s.dd + s.sda + "  Sec/Trk =" + N(p.sectorsPerTrack) + " (" +
               N(p.sectorSize) + " bytes)  Block =" + N(p.blockSize) + "  Dir =" + N(p.dirEntries) + "   CP/M";
  s.dirstartsec = 0;
  s.direndsec = Checked16(static_cast<wide>(disk->records.size()) - 1);
  s.newdosflag = 0;
  PrintSummary(s, w);

  s.List1.Clear();
  s.List2.Clear();
  for (std::size_t i = 0; i < disk->records.size(); ++i) {
    const CpmRecord& r = disk->records[i];
    const std::string text = r.ListText();
    s.List1.SetItemData(s.List1.AddItem(text), static_cast<int32>(i));
    s.List2.SetItemData(s.List2.AddItem(text), r.firstEntry);
  }
  return true;
}

EntryFacts CpmFacts(const State& s, wide record) {
  const CpmRecord& r = RecordAt(s, record);
  EntryFacts f;
  f.fileName = r.FileName();
  f.records = r.records;
  f.size = r.kind == EntryClass::File ? r.Size() : kCpmEntrySize;
  f.system = r.system;
  f.readOnly = r.readOnly;
  f.archived = r.archived;
  f.user = r.kind == EntryClass::File ? r.user : -1;
  if (r.kind == EntryClass::File && r.user != 0) f.folder = "user" + std::to_string(r.user);
  return f;
}

EntryCheck CheckCpmRecord(const State& s, wide record) {
  const CpmRecord& r = RecordAt(s, record);
  EntryCheck check;
  check.kind = r.kind;
  if (r.kind != EntryClass::File) return check;
  const PhysicalSector* last = nullptr;
  bool lastMissing = false;
  const int perSector = RecordsPerSector(*s.cpm);
  s.cpm->VisitRuns(r, [&](wide first, int count) {
    if (first < 0) return;
    // The records of one sector are counted as that sector once.
    for (wide n = first; n < first + count; n += SectorPart(n, first + count, perSector)) {
      const PhysicalSector* sector = nullptr;
      const bool held = s.cpm->Record(n, &sector) != nullptr;
      if (held && sector == last) continue;
      if (!held && lastMissing) continue;
      last = sector;
      lastMissing = !held;
      ++check.sectors;
      if (!held || sector->soundness != Soundness::Sound) ++check.damaged;
    }
  });
  return check;
}

void CopyCpmFile(State& s, int sectorLimit) {
  const CpmRecord& r = RecordAt(s, WholeNumber(s.secnum));
  s.fpb = 0;
  s.unsoundcopied = 0;
  s.Copyfilename = r.FileName();
  if (r.kind != EntryClass::File) {
    // A label, date stamps or a freed entry: its 32 bytes, as the directory holds them.
    const std::uint8_t* entry = s.cpm->Directory().data() + static_cast<std::size_t>(r.firstEntry) * kCpmEntrySize;
    if (s.filebuf.size() <= kCpmEntrySize) s.filebuf.bytes().resize(kCpmEntrySize + 1);
    std::copy(entry, entry + kCpmEntrySize, s.filebuf.range(0, kCpmEntrySize));
    s.fpb = kCpmEntrySize;
    s.Filename = s.Copyfilename;
    return;
  }
  const wide limit = sectorLimit < 0 ? r.records : std::min<wide>(r.records, 2 * static_cast<wide>(sectorLimit));
  const PhysicalSector* last = nullptr;
  if (limit * kCpmRecord >= s.filebuf.size()) s.filebuf.bytes().resize(static_cast<std::size_t>(limit * kCpmRecord) + 1);
  const int perSector = RecordsPerSector(*s.cpm);
  s.cpm->VisitRuns(r, [&](wide first, int count) {
    if (first < 0) {
      std::uint8_t* to = s.filebuf.range(s.fpb, static_cast<wide>(count) * kCpmRecord);
      std::fill(to, to + static_cast<std::ptrdiff_t>(count) * kCpmRecord, 0);
      s.fpb += static_cast<wide>(count) * kCpmRecord;
      return;
    }
    // The records of one sector lie one after another in its bytes.
    for (wide n = first; n < first + count;) {
      const wide part = SectorPart(n, first + count, perSector);
      const PhysicalSector* sector = nullptr;
      const std::uint8_t* from = s.cpm->Record(n, &sector);
      if (!from) {
        const CpmDisk::Place at = s.cpm->PlaceOfRecord(n);
        Fail(FailureKind::SectorMissing, "the sector of cylinder " + std::to_string(at.cylinder) + ", side " +
                                             std::to_string(at.head) + ", ID " + std::to_string(at.id) +
                                             " is not on the disk image",
             at.id);
      }
      if (sector != last && sector->soundness != Soundness::Sound) s.unsoundcopied = Checked32(s.unsoundcopied + 1);
      last = sector;
      std::uint8_t* to = s.filebuf.range(s.fpb, part * kCpmRecord);
      std::copy(from, from + part * kCpmRecord, to);
      s.fpb += part * kCpmRecord;
      n += part;
    }
  }, limit);
  s.Filename = s.Copyfilename;
}

}  // namespace vorlip
