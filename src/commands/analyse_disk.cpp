// The analysis of the Open command.  The standard reading runs first and
// decides for every image it reads.  A DMK file it gives nothing on -- one
// that identification refuses with the no-header message although its bytes
// have DMK structure, or one accepted as DMK on which no entry is listed --
// is read again by the rules for files other tools write, from a fresh state
// on the same bytes; that reading is taken only when it lists an entry.  The
// user sees one reading: what the first shows of such a file is held until
// the choice is made, then shown or dropped.
#include <algorithm>
#include <optional>

#include "commands/commands.h"
#include "commands/held_window.h"
#include "dos/dos.h"
#include "image/dmk_other_tools.h"
#include "image/image.h"

namespace vorlip {

namespace {

// How a reading ended: normally, or in a run-time failure that is passed on
// once the reading to show has been chosen.
struct Reading {
  AnalysisEnd end = AnalysisEnd::Listed;
  std::optional<RunTimeFailure> failure;

  AnalysisEnd Finish() const {
    if (failure) throw *failure;
    return end;
  }
};

template <class Steps>
Reading Run(Steps steps) {
  Reading r;
  try {
    r.end = steps();
  } catch (const RunTimeFailure& failure) {
    r.failure = failure;
  }
  return r;
}

// Reads `s`'s image again as a DMK file of other tools.  When that lists an
// entry it replaces `s`, is shown on `w` and is returned; otherwise nothing
// of it remains.
std::optional<Reading> ReadAsOtherToolsDmk(State& s, Window& w) {
  State fresh;
  fresh.openflag = s.openflag;
  fresh.Filename = s.Filename;
  fresh.imagepath = s.imagepath;
  fresh.fileend = s.fileend;
  fresh.diskbuf.Replace(s.diskbuf.bytes().size());
  std::copy(s.diskbuf.bytes().begin(), s.diskbuf.bytes().end(), fresh.diskbuf.bytes().begin());
  fresh.filebuf.Replace(s.filebuf.bytes().size());

  HeldWindow held;
  Reading second = Run([&] {
    ScanDmkOtherTools(fresh);
    return LocateDirectory(fresh, held, false);
  });
  if (fresh.List1.ListCount() == 0) return std::nullopt;
  held.PassOn(w);
  s = std::move(fresh);
  return second;
}

}  // namespace

AnalysisEnd AnalyseDisk(State& s, Window& w) {
  LoadImage(s, w);
  HeldWindow held;
  const Container container = IdentifyImage(s, held);
  if (container == Container::Rejected) {
    const bool noHeader = held.Messages().size() == 1 && held.Messages().front() == messages::NoHeader();
    if (noHeader && PassesDmkStructureTest(s)) {
      if (HasRealDiskSignature(s)) {
        w.ShowMessage(messages::RealDisk());
        return AnalysisEnd::Rejected;
      }
      if (std::optional<Reading> second = ReadAsOtherToolsDmk(s, w)) return second->Finish();
    }
    held.PassOn(w);
    return AnalysisEnd::Rejected;
  }
  switch (container) {
    case Container::JV1: SetJv1Geometry(s); return LocateDirectory(s, w, true);
    case Container::JV3: ScanJv3Geometry(s); return LocateDirectory(s, w, false);
    default: break;
  }
  Reading first = Run([&] {
    ScanDmkGeometry(s);
    return LocateDirectory(s, held, false);
  });
  if (s.List1.ListCount() == 0)
    if (std::optional<Reading> second = ReadAsOtherToolsDmk(s, w)) return second->Finish();
  held.PassOn(w);
  return first.Finish();
}

}  // namespace vorlip
