// The analysis of the Open command: the image is loaded, then read by the
// readings of the table below, in its order.  A reading runs only where its
// guard holds; the first reading run gets the state as loading left it,
// every later one a fresh state on the same bytes.  The first reading that
// lists a file is taken (a record that is a file, dos/entry_class.h: a
// listing of extension records, records not in use or implausible ones is
// not enough), or one that decides for the file on its own (a refusal it
// is sure of).  When none does, the standard reading stands: its result is
// exactly what it would be without the other rows.
//
// The user sees one reading: what each reading shows is held until the
// choice is made, then the chosen one's is shown and the others' dropped.
//
// A reading that decides for a file without listing one (IMD) leaves only
// the rows that read beyond the standard families (CP/M) to be tried; the
// refusal of an image made for reaching real disks leaves none.
//
// When no reading lists a file, the disk is described as the first reading
// that recognised its container found it (its type, tracks, sides, sector
// size: image/disk_shape.h), for the reason the front ends give.
//
// The 48-byte-entry directory layout is not a row: it is a directory
// layout, recognised where every reading locates its directory (before the
// Newdos/80 marker probe, in LocateDirectory).
#include <algorithm>
#include <optional>

#include "commands/commands.h"
#include "commands/held_window.h"
#include "dos/cpm/cpm_reading.h"
#include "dos/dos.h"
#include "dos/dump_directory.h"
#include "dos/entry_class.h"
#include "image/disk_shape.h"
#include "image/dmk_other_tools.h"
#include "image/formats.h"
#include "image/headerless_dump.h"
#include "image/hfe.h"
#include "image/image.h"
#include "image/imd.h"

namespace vorlip {

namespace {

// How a reading ended: normally, or in a run-time failure that is passed on
// once the reading to show has been chosen.
struct Reading {
  AnalysisEnd end = AnalysisEnd::Listed;
  std::optional<RunTimeFailure> failure;
  bool decides = false;  // taken even without a listing

  AnalysisEnd Finish() const {
    if (failure) throw *failure;
    return end;
  }
};

// What the readings already run have found out, for the guards of later rows.
struct Findings {
  bool standardRan = false;
  Container identified = Container::Rejected;  // the standard identification's answer
  bool noHeaderAlone = false;  // it refused the file with the no-header message and nothing else
  bool refused = false;        // a reading refused the file for good (an image for reaching real disks)
  RecognisedDisk shape;        // the first container a reading recognised and scanned
  ImageBytes loadedBytes;      // the IMD reading: the bytes as loaded, for the rows after it
  // The reading of other tools' DMK files: the bytes it rewrote in the
  // bytes it borrowed, as they were, put back when it gives them back.
  std::vector<RewrittenBytes> rewritten;
};

// The disk as a reading that ran left it, when it recognised a container.
// A headerless dump is recognised by its size alone, which says too little.
void NoteShape(const State& read, Findings& found) {
  if (found.shape.Known() || read.filetype.empty() || read.extra.dump) return;
  found.shape = DescribeDisk(read);
}

struct Row {
  const char* name;
  bool afterDecision;  // tried also after a reading decided without listing a file
  // It only reads diskbuf, or notes what it rewrites (Findings::rewritten):
  // it borrows the bytes instead of a copy of them.
  bool borrowsBytes;
  bool (*guard)(const State& loaded, const Findings& found);
  void (*read)(State& s, HeldWindow& w, Findings& found, Reading& reading);
};

// --- IMD files -----------------------------------------------------------

// No file the standard reading reads begins with the IMD header, so the
// reading runs first, and decides for every file that has the header.
bool ImdGuard(const State& loaded, const Findings&) { return LooksLikeImd(loaded); }

void ReadImd(State& s, HeldWindow& w, Findings& found, Reading& reading) {
  reading.decides = true;
  ScanImd(s, found.loadedBytes);
  reading.end = LocateDirectory(s, w, false);
}

// --- the standard reading: identification, geometry, directory -----------

bool Always(const State&, const Findings&) { return true; }

// Defined with the table below.
AnalysisEnd RunReadings(State& s, Window& w, const Row* first, const Row* last, Findings& found);

void ReadStandard(State& s, HeldWindow& w, Findings& found, Reading& reading) {
  found.standardRan = true;
  found.identified = IdentifyImage(s, w);
  switch (found.identified) {
    case Container::Rejected:
      found.noHeaderAlone = w.Messages().size() == 1 && w.Messages().front() == messages::NoHeader();
      reading.end = AnalysisEnd::Rejected;
      return;
    case Container::JV1: SetJv1Geometry(s); reading.end = LocateDirectory(s, w, true); return;
    case Container::JV3: ScanJv3Geometry(s); reading.end = LocateDirectory(s, w, false); return;
    case Container::DMK: ScanDmkGeometry(s); reading.end = LocateDirectory(s, w, false); return;
  }
}

// --- DMK files written by other tools -------------------------------------

// A DMK file the standard reading accepted, or one it refused for want of a
// header although its bytes have DMK structure.
bool OtherToolsDmkGuard(const State& loaded, const Findings& found) {
  if (found.identified == Container::DMK) return true;
  return found.noHeaderAlone && PassesDmkStructureTest(loaded);
}

void ReadOtherToolsDmk(State& s, HeldWindow& w, Findings& found, Reading& reading) {
  // An image for reaching real disks holds no disk data, whatever its
  // track length; that refusal decides.
  if (HasRealDiskSignature(s)) {
    w.ShowMessage(messages::RealDisk());
    reading.end = AnalysisEnd::Rejected;
    reading.decides = true;
    found.refused = true;
    return;
  }
  ScanDmkOtherTools(s, &found.rewritten);
  reading.end = LocateDirectory(s, w, false);
}

// --- HFE files --------------------------------------------------------------

// The DMK readings over the tracks an HFE file decodes to: the standard one
// where its track length is one the standard identification knows, then
// the one for other tools' DMK files, as a DMK file of those tracks is read.
bool DecodedStandardGuard(const State& loaded, const Findings&) {
  const int L = loaded.diskbuf.at(2) + 256 * loaded.diskbuf.at(3);
  return L == kDmkDoubleDensityTrack || L == kDmkSingleDensityTrack;
}

void ReadDecodedStandard(State& s, HeldWindow& w, Findings&, Reading& reading) {
  if (IdentifyImage(s, w) != Container::DMK) Fail(FailureKind::Internal, "an HFE file's tracks were not decoded to a DMK image");
  ScanDmkGeometry(s);
  s.filetype = "HFE";
  reading.end = LocateDirectory(s, w, false);
}

void ReadDecodedOtherTools(State& s, HeldWindow& w, Findings&, Reading& reading) {
  ScanDmkOtherTools(s);
  s.filetype = "HFE";
  reading.end = LocateDirectory(s, w, false);
}

constexpr Row kDecodedReadings[] = {
    {kStandardReading, false, false, DecodedStandardGuard, ReadDecodedStandard},
    {kOtherToolsDmkReading, false, false, Always, ReadDecodedOtherTools},
};

// No file another reading reads begins with an HFE signature, so the
// reading runs before the standard one and decides for every file that has
// one.
bool HfeGuard(const State& loaded, const Findings&) { return LooksLikeHfe(loaded); }

void ReadHfe(State& s, HeldWindow& w, Findings&, Reading& reading) {
  reading.decides = true;
  DecodeHfe(s);
  Findings decoded;
  reading.end = RunReadings(s, w, std::begin(kDecodedReadings), std::end(kDecodedReadings), decoded);
}

// --- headerless dumps -----------------------------------------------------

// A file the readings before gave nothing on, exactly as long as a dump of
// one of the geometries.
bool DumpGuard(const State& loaded, const Findings&) { return !DumpGeometriesOfSize(loaded.fileend).empty(); }

// Each geometry the size fits, until one whose directory checks out; with
// none the reading lists nothing.
void ReadDump(State& s, HeldWindow& w, Findings&, Reading& reading) {
  for (const DumpGeometry& g : DumpGeometriesOfSize(s.fileend)) {
    SetDumpGeometry(s, g);
    const DumpDirectory directory = FindDumpDirectory(s);
    if (directory.track < 0) continue;
    SetDumpDirectory(s, directory.track, directory.sides);
    reading.end = LocateDirectory(s, w, false);
    return;
  }
  reading.end = AnalysisEnd::Rejected;
}

// --- CP/M disks -----------------------------------------------------------

// Any file the readings before gave nothing on, unless one refused it for good.
bool CpmGuard(const State&, const Findings& found) { return !found.refused; }

void ReadCpmDisk(State& s, HeldWindow& w, Findings&, Reading& reading) {
  reading.end = ReadCpm(s, w) ? AnalysisEnd::Listed : AnalysisEnd::Rejected;
}

// The readings, in the order they are tried.
constexpr Row kReadings[] = {
    {kImdReading, false, false, ImdGuard, ReadImd},
    {kHfeReading, false, false, HfeGuard, ReadHfe},
    {kStandardReading, false, false, Always, ReadStandard},
    {kOtherToolsDmkReading, false, true, OtherToolsDmkGuard, ReadOtherToolsDmk},
    {kDumpReading, false, false, DumpGuard, ReadDump},
    {kCpmReading, true, true, CpmGuard, ReadCpmDisk},
};

// A state on the bytes `loaded` holds, as loading leaves it for a reading.
State FreshState(const State& loaded, bool withBytes = true) {
  State fresh;
  fresh.openflag = loaded.openflag;
  fresh.Filename = loaded.Filename;
  fresh.imagepath = loaded.imagepath;
  // An image from an archive stays known as that archive's image.
  fresh.archivedName = loaded.archivedName;
  fresh.archivedBytes = loaded.archivedBytes;
  fresh.archivedFrom = loaded.archivedFrom;
  fresh.fileend = loaded.fileend;
  fresh.extra.hfe = loaded.extra.hfe;
  fresh.extra.hfeWeakBytes = loaded.extra.hfeWeakBytes;
  if (withBytes) {
    fresh.diskbuf.Replace(loaded.diskbuf.bytes().size(), true);
    std::copy(loaded.diskbuf.bytes().begin(), loaded.diskbuf.bytes().end(), fresh.diskbuf.bytes().begin());
  }
  fresh.filebuf.Replace(loaded.filebuf.bytes().size());
  return fresh;
}

// Runs the rows from `first` to `last` on the state loading (or a decoding)
// left, as the opening comment describes.
AnalysisEnd RunReadings(State& s, Window& w, const Row* first, const Row* last, Findings& found) {
  // The first reading run, kept to be shown when no later one is taken.
  std::optional<Reading> standing;
  HeldWindow standingShown;
  bool decided = false;  // a reading decided for the file without listing one
  // The IMD reading decodes the file in place: the rows after it read the
  // bytes as loaded, which it hands over (found.loadedBytes) instead of
  // letting them go; what else loading set is kept here, without the bytes.
  std::optional<State> loaded;
  if (ImdGuard(s, found)) loaded.emplace(FreshState(s, false));
  bool bytesKept = false;
  for (const Row* at = first; at != last; ++at) {
    const Row& row = *at;
    if (decided && !row.afterDecision) continue;
    if (!row.guard(s, found)) continue;
    const bool first = !standing;
    std::optional<State> fresh;
    State& source = loaded ? *loaded : s;
    // A row that only reads the bytes has them lent by the state they would
    // be copied from, and gives them back unless it is taken.
    const bool borrowed = !first && row.borrowsBytes;
    if (!first) fresh.emplace(FreshState(source, !borrowed));
    if (borrowed) fresh->diskbuf.bytes().swap(source.diskbuf.bytes());
    State& target = first ? s : *fresh;
    HeldWindow held;
    Reading reading;
    try {
      row.read(target, held, found, reading);
    } catch (const RunTimeFailure& failure) {
      reading.failure = failure;
    }
    const bool listsAFile = ListsAFile(target);
    if (!listsAFile) NoteShape(target, found);
    if (borrowed && !listsAFile) {
      PutBackRewritten(*fresh, found.rewritten);
      found.rewritten.clear();
      fresh->diskbuf.bytes().swap(source.diskbuf.bytes());
    }
    if (listsAFile || (reading.decides && found.refused)) {
      if (!first) s = std::move(*fresh);
      held.PassOn(w);
      return reading.Finish();
    }
    // A scan that ended before decoding left the bytes as loaded.
    if (loaded && !bytesKept) {
      if (found.loadedBytes.empty()) {
        loaded->diskbuf.Replace(s.diskbuf.bytes().size(), true);
        std::copy(s.diskbuf.bytes().begin(), s.diskbuf.bytes().end(), loaded->diskbuf.bytes().begin());
      } else
        loaded->diskbuf.bytes() = std::move(found.loadedBytes);
      bytesKept = true;
    }
    if (reading.decides) {
      // It stands unless a later row lists a file.
      decided = true;
      if (!first) {
        s = std::move(*fresh);
        fresh.reset();
      }
      standing = reading;
      standingShown = std::move(held);
      continue;
    }
    if (first) {
      standing = reading;
      standingShown = std::move(held);
    }
  }
  s.recognised = found.shape;
  standingShown.PassOn(w);
  return standing ? standing->Finish() : AnalysisEnd::Rejected;
}

}  // namespace

AnalysisEnd AnalyseDisk(State& s, Window& w) {
  s.recognised = {};
  LoadImage(s, w);
  Findings found;
  return RunReadings(s, w, std::begin(kReadings), std::end(kReadings), found);
}

}  // namespace vorlip
