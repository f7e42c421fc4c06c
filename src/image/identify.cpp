// Which container an image is, from its first bytes.  The probes run in
// this order, and the first that holds decides:
//   1. JV1: the first three bytes are 0x00 0xFE 0x11 (JV1 has no header,
//      so only these bytes of its first sector can tell it).
//   2. DMK: bytes 2-3, the track-record length, are 6400 or 3264; an image
//      whose header bytes 12-15 carry the real-disk signature is refused.
//   3. JV3: bytes 0, 3, 6 and 9, the track numbers of the first four
//      header entries, are equal; anything else has no header we read and
//      is refused.
// JV1 comes first: its three bytes are the most particular test.  DMK
// next: two exact lengths.  JV3 last: four equal bytes is the loosest
// test, so it only judges what the other two let through.
#include "image/formats.h"
#include "image/image.h"
#include "state/messages.h"

namespace vorlip {

bool HasRealDiskSignature(const State& s) {
  for (int i = 0; i < 4; ++i)
    if (s.diskbuf.at(12 + i) != kDmkRealDiskSignature[i]) return false;
  return true;
}

Container IdentifyImage(State& s, Window& w) {
  const ByteBuffer& b = s.diskbuf;
  if (b.at(0) != kJv1Signature[0]) s.jv1 = 0;
  if (b.at(1) != kJv1Signature[1]) s.jv1 = 0;
  if (b.at(2) != kJv1Signature[2]) s.jv1 = 0;
  if (s.jv1 == 1) return Container::JV1;

  s.trkindex = b.at(2) + 256 * b.at(3);
  s.spg = 5;
  if (s.trkindex == kDmkDoubleDensityTrack) {
    s.dmkflag = 1;
    s.dens = 2;
    s.spg = 6;
    s.damindex = DmkDataMarkDistance(s.trkindex);
  }
  if (s.trkindex == kDmkSingleDensityTrack) {
    s.dmkflag = 1;
    s.dens = 1;
    s.spg = 5;
    s.damindex = DmkDataMarkDistance(s.trkindex);
  }
  if (s.dmkflag == 1) {
    if (HasRealDiskSignature(s)) {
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
