#include "ui/record_copy.h"

#include <algorithm>

namespace vorlip::ui {

// The record's size when the copy below was written, where it is known: a
// field added to the record must be copied below too (then update the size).
#if defined(__x86_64__) && defined(__linux__) && defined(__GLIBCXX__)
static_assert(sizeof(State) == 1600, "the state record changed: copy its new fields in CopyOfRecord");
#endif

namespace {

void CopyBuffer(const ByteBuffer& from, ByteBuffer& to) {
  to.Replace(from.bytes().size(), true);
  std::copy(from.bytes().begin(), from.bytes().end(), to.bytes().begin());
}

}  // namespace

// Every field but the open image file and the file given for the Open
// command to read, which only opening and loading use.
State CopyOfRecord(const State& s) {
  State c;
  CopyBuffer(s.diskbuf, c.diskbuf);
  c.fileend = s.fileend;
  CopyBuffer(s.filebuf, c.filebuf);
  c.fpa = s.fpa;
  c.fpb = s.fpb;
  c.jv1 = s.jv1;
  c.dmkflag = s.dmkflag;
  c.filetype = s.filetype;
  c.trkindex = s.trkindex;
  c.damindex = s.damindex;
  c.tracks = s.tracks;
  c.sides = s.sides;
  c.spt = s.spt;
  c.secpertrk = s.secpertrk;
  c.trkstartsec = s.trkstartsec;
  c.idamptr = s.idamptr;
  c.dens = s.dens;
  c.dd = s.dd;
  c.sda = s.sda;
  c.sectorcount = s.sectorcount;
  c.dirstartsec = s.dirstartsec;
  c.direndsec = s.direndsec;
  c.firstsecnum = s.firstsecnum;
  c.newdosflag = s.newdosflag;
  c.spg = s.spg;
  c.spl = s.spl;
  c.spgaa = s.spgaa;
  c.sptab = s.sptab;
  c.Disktype = s.Disktype;
  c.dir48flag = s.dir48flag;
  c.dir48track = s.dir48track;
  c.dir48first = s.dir48first;
  c.TrkToFind = s.TrkToFind;
  c.SideToFind = s.SideToFind;
  c.SecToFind = s.SecToFind;
  c.errflg = s.errflg;
  c.datamarkDmk = s.datamarkDmk;
  c.datamarkjv = s.datamarkjv;
  c.foundSector = s.foundSector;
  c.dirsec = s.dirsec;
  c.openflag = s.openflag;
  c.secnum = s.secnum;
  c.extents = s.extents;
  c.Copyfilename = s.Copyfilename;
  c.Filename = s.Filename;
  c.unsoundcopied = s.unsoundcopied;
  c.List1 = s.List1;
  c.List2 = s.List2;
  c.jv3index = s.jv3index;
  c.dmkOtherTools = s.dmkOtherTools;
  c.extra = s.extra;
  c.cpm = s.cpm;
  c.recognised = s.recognised;
  c.salvage = s.salvage;
  c.imagepath = s.imagepath;
  c.archivedName = s.archivedName;
  c.archivedBytes = s.archivedBytes;
  c.archivedFrom = s.archivedFrom;
  return c;
}

}  // namespace vorlip::ui
