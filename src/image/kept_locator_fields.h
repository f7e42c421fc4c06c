#pragma once
// The locator's fields (what a search is asked and what it answers), kept
// when made and put back when it ends, so that probes and checks that search
// sectors leave the record as if they had not been made.
#include "state/state.h"

namespace vorlip {

class KeptLocatorFields {
 public:
  explicit KeptLocatorFields(State& s)
      : s_(s),
        track_(s.TrkToFind),
        side_(s.SideToFind),
        sector_(s.SecToFind),
        errflg_(s.errflg),
        markDmk_(s.datamarkDmk),
        markJv_(s.datamarkjv),
        found_(s.foundSector),
        imdRecord_(s.extra.imdRecord),
        fpa_(s.fpa) {}
  ~KeptLocatorFields() {
    s_.TrkToFind = track_;
    s_.SideToFind = side_;
    s_.SecToFind = sector_;
    s_.errflg = errflg_;
    s_.datamarkDmk = markDmk_;
    s_.datamarkjv = markJv_;
    s_.foundSector = found_;
    s_.extra.imdRecord = imdRecord_;
    s_.fpa = fpa_;
  }
  KeptLocatorFields(const KeptLocatorFields&) = delete;
  KeptLocatorFields& operator=(const KeptLocatorFields&) = delete;

 private:
  State& s_;
  int16 track_, side_, sector_, errflg_, markDmk_, markJv_;
  FoundSector found_;
  int16 imdRecord_;
  double fpa_;
};

}  // namespace vorlip
