#include "image/image.h"
#include "state/messages.h"

namespace vorlip {

Container IdentifyImage(State& s, Window& w) {
  const ByteBuffer& b = s.diskbuf;
  if (b.at(0) != 0x00) s.jv1 = 0;
  if (b.at(1) != 0xFE) s.jv1 = 0;
  if (b.at(2) != 0x11) s.jv1 = 0;
  if (s.jv1 == 1) return Container::JV1;

  s.trkindex = b.at(2) + 256 * b.at(3);
  s.spg = 5;
  if (s.trkindex == 6400) {
    s.dmkflag = 1;
    s.dens = 2;
    s.spg = 6;
    s.damindex = 44;
  }
  if (s.trkindex == 3264) {
    s.dmkflag = 1;
    s.dens = 1;
    s.spg = 5;
    s.damindex = 24;
  }
  if (s.dmkflag == 1) {
    if (b.at(12) == 0x78 && b.at(13) == 0x56 && b.at(14) == 0x34 && b.at(15) == 0x12) {
      w.ShowMessage(messages::RealDisk());
      return Container::Rejected;
    }
    return Container::DMK;
  }
  // All four track bytes are read before they are compared, so a file too
  // short for the fourth ends the analysis instead of being judged.
  const int first = b.at(0), second = b.at(3), third = b.at(6), fourth = b.at(9);
  if (second != first || third != first || fourth != first) {
    w.ShowMessage(messages::NoHeader());
    return Container::Rejected;
  }
  return Container::JV3;
}

}  // namespace vorlip
