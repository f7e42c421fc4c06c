// Writes the demo image that lies beside the program: a two-sided,
// double-density JV3 disk (40 tracks, 18 sectors a side) with a handful of
// files, one of which continues in an extension entry.
//
//   vorlip_demo_image IMAGE.dsk [NAME.EXT EXPECTED]
//
// With NAME.EXT and EXPECTED it also writes the bytes that copying that file
// out of the image must give (the end-to-end test compares against them).
#include <cstdio>
#include <map>
#include <string>

#include "testkit/image_builders.h"

using namespace vorlip::testing;

namespace {

constexpr int kSectorsPerCylinder = 36;  // 18 a side, two sides
constexpr int kGranule = 6;              // sectors per granule on 18-sector tracks
constexpr int kDirectoryTrack = 17;
constexpr int kFirstEntrySector = kDirectoryTrack * kSectorsPerCylinder + 2;

int FirstSector(int track, int granule) { return track * kSectorsPerCylinder + granule * kGranule; }

std::uint8_t ExtentByte(int granule, int granules) { return static_cast<std::uint8_t>(granule << 5 | (granules - 1)); }

// Text laid into whole sectors, padded with zeros.
Bytes Sectors(const std::string& text, int count) {
  Bytes out(static_cast<std::size_t>(256 * count), 0);
  for (std::size_t i = 0; i < text.size() && i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(text[i]);
  return out;
}

void Lay(Disk& disk, int firstSector, const Bytes& data) {
  for (std::size_t i = 0; i < data.size(); ++i) disk.Data(firstSector + static_cast<int>(i / 256))[i % 256] = data[i];
}

std::string StoryPart(int part, int parts) {
  std::string s = "-- Part " + std::to_string(part) + " of " + std::to_string(parts) + " --\r";
  const std::string line = "The disk spun up, the head stepped in, and sector after sector came home.\r";
  while (s.size() + line.size() < 250) s += line;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: vorlip_demo_image IMAGE.dsk [NAME.EXT EXPECTED]\n");
    return 2;
  }
  DiskShape shape;
  shape.tracks = 40;
  shape.sides = 2;
  shape.sectorsPerSide = 18;
  shape.doubleDensity = true;
  shape.dirTrack = kDirectoryTrack;
  Disk disk = StandardDisk(shape);

  std::map<std::string, Bytes> files;

  files["README.TXT"] = Sectors(
      "This is the Vorlip demo disk: a two-sided, double-density JV3 image.\r"
      "Pick a file in the list, press Copy File to PC Folder and choose a folder.\r"
      "The copy holds the file's sectors exactly as they lie on the disk.\r",
      2);
  Lay(disk, FirstSector(1, 0), files["README.TXT"]);
  PutEntry(disk, kFirstEntrySector, 0, {0x10, "README", "TXT", 2, {1, ExtentByte(0, 1), 0xFF}});

  files["HELLO.BAS"] = Sectors("10 CLS\r20 PRINT \"HELLO FROM THE VORLIP DEMO DISK\"\r30 GOTO 20\r", 1);
  Lay(disk, FirstSector(2, 0), files["HELLO.BAS"]);
  PutEntry(disk, kFirstEntrySector, 1, {0x10, "HELLO", "BAS", 1, {2, ExtentByte(0, 1), 0xFF}});

  std::string ledger = "DATE      ITEM                AMOUNT\r";
  for (int day = 1; day <= 24; ++day)
    ledger += "1983-04-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "  DISKETTES (BOX OF 10)  " +
              std::to_string(20 + day) + ".95\r";
  files["LEDGER.DAT"] = Sectors(ledger, 5);
  Lay(disk, FirstSector(3, 1), files["LEDGER.DAT"]);
  PutEntry(disk, kFirstEntrySector, 2, {0x10, "LEDGER", "DAT", 5, {3, ExtentByte(1, 1), 0xFF}});

  // A file without an extension: it is saved as "NOTES.".
  files["NOTES."] = Sectors("Notes have no extension; the copy is named NOTES. with the point.\r", 1);
  Lay(disk, FirstSector(9, 2), files["NOTES."]);
  PutEntry(disk, kFirstEntrySector, 3, {0x10, "NOTES", "", 1, {9, ExtentByte(2, 1), 0xFF}});

  // STORY.TXT: 22 sectors in three extents, the third listed in an extension
  // entry (sector kFirstEntrySector, slot 7).
  const int parts = 22;
  Bytes story;
  for (int part = 1; part <= parts; ++part) {
    Bytes sector = Sectors(StoryPart(part, parts), 1);
    story.insert(story.end(), sector.begin(), sector.end());
  }
  files["STORY.TXT"] = story;
  const Bytes first(story.begin(), story.begin() + 12 * 256);
  const Bytes second(story.begin() + 12 * 256, story.begin() + 18 * 256);
  const Bytes third(story.begin() + 18 * 256, story.end());
  Lay(disk, FirstSector(20, 0), first);   // granules 0-1 of track 20
  Lay(disk, FirstSector(22, 3), second);  // granule 3 of track 22
  Lay(disk, FirstSector(25, 4), third);   // granule 4 of track 25, 4 of its 6 sectors used
  PutEntry(disk, kFirstEntrySector, 4,
           {0x10, "STORY", "TXT", parts, {20, ExtentByte(0, 2), 22, ExtentByte(3, 1), 0xFE, 7 << 5}});
  PutEntry(disk, kFirstEntrySector, 7, {0x90, "", "", 0, {25, ExtentByte(4, 1), 0xFF}});

  WriteFile(argv[1], ToJv3(disk));
  if (argc == 4) {
    auto found = files.find(argv[2]);
    if (found == files.end()) {
      std::fprintf(stderr, "vorlip_demo_image: no file %s on the demo disk\n", argv[2]);
      return 1;
    }
    WriteFile(argv[3], found->second);
  }
  return 0;
}
