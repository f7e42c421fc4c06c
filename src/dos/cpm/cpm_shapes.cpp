// The parameter sets met on CP/M disks, as data: each is recognised by the
// geometry of its data tracks (sector size, count, numbering, sides) and
// then by its directory checking out (cpm_recognition.cpp).  Where two sets
// differ only in what the directory alone cannot tell (the skew), the
// contents decide.
#include "dos/cpm/cpm.h"

namespace vorlip {

namespace {

std::string Kib(int bytes) { return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KiB" : std::to_string(bytes) + " bytes"; }

}  // namespace

CpmParameters CpmShape(int sectorSize, int sectors, int sides, int firstId, int firstIdSide1, int blockSize,
                       int entries, int reservedTracks, bool twoByteBlocks, int skew, int cylinders) {
  CpmParameters p;
  p.sectorSize = sectorSize;
  p.sectorsPerTrack = sectors;
  p.sides = sides;
  p.firstId = firstId;
  p.firstIdSide1 = firstIdSide1;
  p.blockSize = blockSize;
  p.dirEntries = entries;
  p.reservedTracks = reservedTracks;
  p.twoByteBlocks = twoByteBlocks;
  p.skew = skew;
  p.cylinders = cylinders;
  return p;
}

int CpmParameters::Blocks() const {
  if (blocksGiven > 0) return blocksGiven;
  const long long tracks = static_cast<long long>(cylinders) * sides - reservedTracks;
  const long long bytes = tracks * sectorsPerTrack * sectorSize;
  return bytes > 0 ? static_cast<int>(bytes / blockSize) : 0;
}

std::string CpmParameters::ShapeName() const {
  std::string name = std::to_string(sectorSize) + " \xC3\x97 " + std::to_string(sectorsPerTrack) + " \xC3\x97 " +
                     std::to_string(sides) + ", " + Kib(blockSize) + " blocks, " + std::to_string(dirEntries) +
                     " entries, " + std::to_string(reservedTracks) + " system tracks";
  if (skew > 1) name += ", skew " + std::to_string(skew);
  return name;
}

std::string CpmParameters::Json() const {
  return "{\"shape\": \"" + ShapeName() + "\", \"sector_size\": " + std::to_string(sectorSize) + ", \"sectors\": " + std::to_string(sectorsPerTrack) +
         ", \"sides\": " + std::to_string(sides) + ", \"first_id\": " + std::to_string(firstId) +
         ", \"first_id_side1\": " + std::to_string(firstIdSide1) + ", \"block_size\": " + std::to_string(blockSize) +
         ", \"directory_entries\": " + std::to_string(dirEntries) +
         ", \"system_tracks\": " + std::to_string(reservedTracks) +
         ", \"block_numbers\": " + (twoByteBlocks ? "2" : "1") + ", \"skew\": " + std::to_string(skew) +
         ", \"blocks\": " + std::to_string(Blocks()) + "}";
}

const std::vector<CpmParameters>& CpmShapes() {
  // size, sectors, sides, first ID (side 0, side 1), block, entries,
  // system tracks, two-byte block numbers, skew, cylinders.
  static const std::vector<CpmParameters> shapes = {
      CpmShape(512, 10, 2, 0, 0, 2048, 192, 4, true, 1, 80),
      CpmShape(1024, 5, 2, 0, 0, 4096, 256, 6, false, 1, 80),
      CpmShape(1024, 5, 2, 0, 0, 4096, 256, 0, false, 1, 80),
      CpmShape(1024, 5, 2, 0, 0, 4096, 256, 4, false, 1, 80),
      CpmShape(512, 10, 2, 0, 0, 2048, 192, 2, true, 1, 80),
      CpmShape(256, 18, 2, 0, 18, 4096, 128, 6, false, 1, 80),
      CpmShape(256, 18, 1, 1, 1, 2048, 128, 2, false, 2, 40),
      CpmShape(512, 10, 1, 1, 1, 2048, 128, 0, false, 2, 80),
      CpmShape(512, 10, 2, 0, 0, 2048, 128, 4, true, 1, 80),
      CpmShape(512, 9, 2, 1, 1, 4096, 128, 2, false, 1, 80),
      CpmShape(256, 18, 1, 1, 1, 2048, 64, 3, false, 1, 40),
  };
  return shapes;
}

}  // namespace vorlip
