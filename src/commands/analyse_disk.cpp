#include "commands/commands.h"
#include "dos/dos.h"
#include "image/image.h"

namespace vorlip {

AnalysisEnd AnalyseDisk(State& s, Window& w) {
  LoadImage(s, w);
  switch (IdentifyImage(s, w)) {
    case Container::Rejected: return AnalysisEnd::Rejected;
    case Container::JV1:
      SetJv1Geometry(s);
      return LocateDirectory(s, w, true);
    case Container::JV3: ScanJv3Geometry(s); break;
    case Container::DMK: ScanDmkGeometry(s); break;
  }
  return LocateDirectory(s, w, false);
}

}  // namespace vorlip
