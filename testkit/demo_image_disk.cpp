#include "testkit/demo_image_disk.h"

namespace vorlip::testing {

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

// A tokenised BASIC line: next-line address, line number, the bytes, 00.
void BasicLine(Bytes& program, int number, const std::string& tokens) {
  const int next = 0x6A00 + static_cast<int>(program.size()) + 5 + static_cast<int>(tokens.size());
  for (int b : {next & 0xFF, next >> 8, number & 0xFF, number >> 8}) program.push_back(static_cast<std::uint8_t>(b));
  program.insert(program.end(), tokens.begin(), tokens.end());
  program.push_back(0);
}

// A load module's record: type, length, bytes.
void Record(Bytes& module, int type, const Bytes& bytes) {
  module.push_back(static_cast<std::uint8_t>(type));
  module.push_back(static_cast<std::uint8_t>(bytes.size()));
  module.insert(module.end(), bytes.begin(), bytes.end());
}

Bytes Padded(Bytes bytes, int sectors) {
  bytes.resize(static_cast<std::size_t>(256 * sectors), 0);
  return bytes;
}

}  // namespace

DemoDisk BuildDemoDisk() {
  DiskShape shape;
  shape.tracks = 40;
  shape.sides = 2;
  shape.sectorsPerSide = 18;
  shape.doubleDensity = true;
  shape.dirTrack = kDirectoryTrack;
  Disk disk = StandardDisk(shape);

  DemoDisk demo;
  std::map<std::string, Bytes>& files = demo.files;

  files["README.TXT"] = Sectors(
      "This is the Vorlip demo disk: a two-sided, double-density JV3 image.\r"
      "Pick a file in the list, press Copy File to PC Folder and choose a folder.\r"
      "The copy holds the file's sectors exactly as they lie on the disk.\r",
      2);
  Lay(disk, FirstSector(1, 0), files["README.TXT"]);
  PutEntry(disk, kFirstEntrySector, 0, {0x10, "README", "TXT", 2, {1, ExtentByte(0, 1), 0xFF}});

  // The end-of-file byte of an entry says how much of its last sector the
  // file uses: HELLO.BAS and NOTES. end inside their one sector.
  const std::string hello = "10 CLS\r20 PRINT \"HELLO FROM THE VORLIP DEMO DISK\"\r30 GOTO 20\r";
  files["HELLO.BAS"] = Sectors(hello, 1);
  Lay(disk, FirstSector(2, 0), files["HELLO.BAS"]);
  PutEntry(disk, kFirstEntrySector, 1,
           {0x10, "HELLO", "BAS", 1, {2, ExtentByte(0, 1), 0xFF}, static_cast<std::uint8_t>(hello.size())});

  std::string ledger = "DATE      ITEM                AMOUNT\r";
  for (int day = 1; day <= 24; ++day)
    ledger += "1983-04-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "  DISKETTES (BOX OF 10)  " +
              std::to_string(20 + day) + ".95\r";
  files["LEDGER.DAT"] = Sectors(ledger, 5);
  Lay(disk, FirstSector(3, 1), files["LEDGER.DAT"]);
  PutEntry(disk, kFirstEntrySector, 2, {0x10, "LEDGER", "DAT", 5, {3, ExtentByte(1, 1), 0xFF}});

  // A file without an extension: it is saved as "NOTES.".
  const std::string notes = "Notes have no extension; the copy is named NOTES. with the point.\r";
  files["NOTES."] = Sectors(notes, 1);
  Lay(disk, FirstSector(9, 2), files["NOTES."]);
  PutEntry(disk, kFirstEntrySector, 3,
           {0x10, "NOTES", "", 1, {9, ExtentByte(2, 1), 0xFF}, static_cast<std::uint8_t>(notes.size())});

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

  // PATTERN.BAS: a tokenised BASIC program (FF, then its lines).
  // Keyword bytes: 84 CLS, 93 REM, 81 FOR, D5 =, BD TO, B2 PRINT, BC TAB(,
  // CE -, C4 STRING$, CF *, 87 NEXT, 80 END.  A hex escape ends where the
  // literal is split.
  Bytes pattern{0xFF};
  BasicLine(pattern, 10, "\x84");
  BasicLine(pattern, 20, "\x93 DRAW A TRIANGLE OF STARS");
  BasicLine(pattern, 30, std::string("\x81 I\xD5") + "1 \xBD 12");
  BasicLine(pattern, 40, std::string("\xB2 \xBC") + "20\xCEI);\xC4(I\xCF" + "2\xCE" + "1,\"*\")");
  BasicLine(pattern, 50, "\x87 I");
  BasicLine(pattern, 60, "\xB2 \"THAT IS ALL\":\x80");
  pattern.push_back(0);
  pattern.push_back(0);
  const auto patternSize = static_cast<std::uint8_t>(pattern.size());
  files["PATTERN.BAS"] = Padded(pattern, 1);
  Lay(disk, FirstSector(4, 0), files["PATTERN.BAS"]);
  PutEntry(disk, kFirstEntrySector, 5, {0x10, "PATTERN", "BAS", 1, {4, ExtentByte(0, 1), 0xFF}, patternSize});

  // MONITOR.CMD: a load module of two blocks and a transfer address.
  Bytes monitor;
  Record(monitor, 0x05, Bytes{'M', 'O', 'N', 'I', 'T', 'O', 'R'});
  Bytes block{0x00, 0x70};  // loads at 7000
  for (int i = 0; i < 200; ++i) block.push_back(static_cast<std::uint8_t>(0x21 + i % 64));
  Record(monitor, 0x01, block);
  Bytes tail{0xC8, 0x70};  // right after it, at 70C8
  for (int i = 0; i < 60; ++i) tail.push_back(static_cast<std::uint8_t>(0xC9));
  Record(monitor, 0x01, tail);
  Record(monitor, 0x02, Bytes{0x00, 0x70});  // entry at 7000
  const auto monitorSize = static_cast<std::uint8_t>(monitor.size() % 256);
  const int monitorSectors = static_cast<int>((monitor.size() + 255) / 256);
  files["MONITOR.CMD"] = Padded(monitor, monitorSectors);
  Lay(disk, FirstSector(5, 0), files["MONITOR.CMD"]);
  PutEntry(disk, kFirstEntrySector, 6,
           {0x10, "MONITOR", "CMD", monitorSectors, {5, ExtentByte(0, 1), 0xFF}, monitorSize});

  // LETTER.TXT: text with the disk's line ends, its end marked by 1A.
  const std::string letter =
      "Dear reader,\r\rthis letter lies on the demo disk as plain text.\r"
      "Its lines end the way the disk's own programs end them,\r"
      "and the viewer shows them as lines.\r\rYours, the demo disk\r\x1A";
  files["LETTER.TXT"] = Sectors(letter, 1);
  Lay(disk, FirstSector(6, 0), files["LETTER.TXT"]);
  PutEntry(disk, kFirstEntrySector + 1, 0,
           {0x10, "LETTER", "TXT", 1, {6, ExtentByte(0, 1), 0xFF}, static_cast<std::uint8_t>(letter.size())});

  demo.image = ToJv3(disk);
  return demo;
}

}  // namespace vorlip::testing
