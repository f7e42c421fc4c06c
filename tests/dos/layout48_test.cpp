// The directory of 48-byte entries: entry decoding and the name hash, the
// recognition on well-formed disks and on each near miss (which must be
// read exactly as before), the listing and summary, the copies' bytes, and
// the copy failures that leave no file.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "dos/layout48.h"
#include "support/command_fixture.h"
#include "testkit/layout48_disk.h"

namespace vorlip::testing {
namespace {

// Joins the byte runs in order. MANY's expected content is built this way, because its thirteen
// extents lie on separate tracks and no single Patterns range covers them.
Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Builds a bare 48-byte entry: the status in byte 0 and the name and extension in bytes 5 to 15.
// The text has to be blank-padded to at least 11 characters, because the loop reads exactly 11
// without checking the length. The extent bytes stay 0 rather than 0xFF, so a test that decodes
// extents has to fill them itself.
Bytes EntryOf(const std::string& nameAndExt, int status = 0x10) {
  Bytes e(48, 0);
  e[0] = static_cast<std::uint8_t>(status);
  for (std::size_t i = 0; i < 11; ++i) e[5 + i] = static_cast<std::uint8_t>(nameAndExt[i]);
  return e;
}

// Both values follow from starting at 0 and, for each of the 11 characters, xoring it in and
// rotating the byte left by one bit. P gives 0x50, rotated 0xA0; R then gives 0xF2, rotated 0xE5;
// the final D gives 0xD5, rotated 0xAB. The padding blanks count too: APZ stands at 0xFF after the
// Z, and the eight blanks bring it down to 0, the value that has to come out as 1.
TEST(Layout48Entry, NameHashRotatesAndNeverGivesZero) {
  EXPECT_EQ(Layout48NameHash(EntryOf("PROG    CMD").data()), 0xAB);
  EXPECT_EQ(Layout48NameHash(EntryOf("APZ        ").data()), 1);  // 0 becomes 1
}

// Status 0x5D is 0101 1101: bit 6 system, bit 4 in use, bit 3 invisible, and the low three bits
// the protection, 5.
TEST(Layout48Entry, DecodesStatusCountsAndExtents) {
  Bytes e = EntryOf("NOTES   TXT", 0x5D);  // in use, system, invisible, protection 5
  // A byte count other than 0 means that a partial sector follows the full ones, so WholeSectors
  // is 258 + 1 = 259. With the count at 0, as further down, it stays 258.
  e[3] = 200;
  // The sector count is stored low byte first: 0x02 + 0x01 * 256 = 258. Read the other way round
  // it would be 513.
  e[20] = 0x02;
  e[21] = 0x01;  // 258 full sectors
  // Bytes 22 to 47 hold thirteen pairs. Filling them with 0xFF first puts an end mark right behind
  // the two extents set next.
  for (int i = 0; i < 26; ++i) e[static_cast<std::size_t>(22 + i)] = 0xFF;
  // The second byte of a pair packs the starting granule into its top three bits and the number of
  // granules into the low five: (2 << 5) | 4 is 68, which is granule 2 for 4 granules. The 31 in
  // the next pair is granule 0 with the largest count five bits can hold.
  e[22] = 7, e[23] = (2 << 5) | 4;
  e[24] = 9, e[25] = 31;
  Layout48Entry d = DecodeLayout48Entry(e.data());
  EXPECT_EQ(d.text, "NOTES    TXT");
  EXPECT_TRUE(d.InUse() && d.System() && d.Invisible());
  EXPECT_EQ(d.Protection(), 5);
  EXPECT_EQ(d.fullSectors, 258);
  EXPECT_EQ(d.endOfFile, 200);
  EXPECT_EQ(d.WholeSectors(), 259);
  EXPECT_EQ(d.extents, (std::vector<Layout48Extent>{{7, 2, 4}, {9, 0, 31}}));

  e[0] = 0x08;  // deleted: bit 4 clear
  e[3] = 0;
  // Only the first byte of each pair is replaced, so the later pairs still have 0xFF as their
  // second byte. All thirteen have to be decoded regardless: 0xFF in the second byte alone does
  // not end the list.
  for (int i = 0; i < 13; ++i) e[static_cast<std::size_t>(22 + 2 * i)] = static_cast<std::uint8_t>(i);
  d = DecodeLayout48Entry(e.data());
  EXPECT_FALSE(d.InUse());
  EXPECT_EQ(d.WholeSectors(), 258);
  EXPECT_EQ(d.extents.size(), 13u);  // no end mark: thirteen pairs
}

// JV3 or DMK, sectors numbered from 1 (as on every disk seen) or from 0,
// nearly every sector carrying the directory mark (as seen) or only the
// directory track.
struct Form {
  const char* name;
  bool dmk;
  int firstSector;
  // Rows of kForms that leave this out get true.
  bool markEverySector = true;
};
void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

Bytes ImageOf(const Layout48Disk& d, bool dmk) { return dmk ? d.Dmk() : d.Jv3(); }

// Runs each test once per row of kForms, so the same sample disk is checked in both containers and
// both numberings. Anything that depends on sector numbers has to go through the parameter or the
// disk's own helpers, not through fixed numbers.
class Layout48Disks : public CommandTest, public ::testing::WithParamInterface<Form> {
 protected:
  Layout48Disk Sample() const {
    return SampleLayout48Disk({.firstSector = GetParam().firstSector, .markEverySector = GetParam().markEverySector});
  }
  OpenResult OpenDisk(const Layout48Disk& d) { return OpenImage(ImageOf(d, GetParam().dmk)); }
};

TEST_P(Layout48Disks, ListsEveryInUseEntryWithItsSectorAndSlot) {
  Layout48Disk d = Sample();
  ASSERT_EQ(OpenDisk(d).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.dir48flag, 1);
  const std::vector<std::string> texts{"CROSS    DAT", "HIDDEN   DAT", "MANY     DAT",
                                       "PROG     CMD", "SYSTEM   SYS", "TEXT     TXT"};
  EXPECT_EQ(ListTexts(s.List1), texts);
  EXPECT_EQ(ListTexts(s.List2), texts);
  // The expected places, in the sorted order of the texts above. An entry sector holds five
  // 48-byte entries in its first 240 bytes, so PROG, TEXT, CROSS and MANY are slots 0, 1, 2 and 3
  // of the first sector, and SYSTEM and HIDDEN are slots 0 and 2 of the second.
  const int sectors[] = {0, 1, 0, 0, 1, 0}, slots[] = {2, 2, 3, 0, 0, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(s.List1.ItemData(i), d.EntrySectorNumber(sectors[i])) << texts[static_cast<std::size_t>(i)];
    EXPECT_EQ(s.List2.ItemData(i), slots[i]) << texts[static_cast<std::size_t>(i)];
  }
  // Compared as a whole, so an extra or reordered drawing call fails too. Nothing follows the
  // second position because there is no Newdos/80 text.
  EXPECT_EQ(w.drawing, (std::vector<std::string>{
                           "colour 0,0,0",
                           "rectangle 1200,500 8800,680 buttonface",
                           "position 1300,500",
                           "print  40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 3",
                           "position 100,450",
                       }));
  EXPECT_TRUE(w.messages.empty());
}

TEST_P(Layout48Disks, NewdosMarkerIsNotLookedFor) {
  Layout48Disk d = Sample();
  // Byte 239 of the third sector of track 0 is where an ordinary disk carries the Newdos/80 marker
  // 0xA5. In this layout it has to be ignored: acting on it would set newdosflag and add a second
  // printed line.
  d.Sector(0, GetParam().firstSector + 2)[239] = 0xA5;
  ASSERT_EQ(OpenDisk(d).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.newdosflag, 0);
  EXPECT_EQ(w.Printed(),
            (std::vector<std::string>{" 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 3"}));
}

TEST_P(Layout48Disks, CopiesWholeSectorsAlongTheExtents) {
  ASSERT_EQ(OpenDisk(Sample()).outcome, OpenOutcome::Listed);
  std::vector<Bytes> many;
  // One granule of three sectors on each of the tracks 20 to 32. With 18 sectors a track the first
  // run is sectors 360 to 362 and the last 576 to 578.
  for (int i = 0; i < 13; ++i) many.push_back(Patterns(18 * (20 + i), 18 * (20 + i) + 2));
  // Patterns takes the first and last logical sector, both included. CROSS starts at granule 5 of
  // track 5, which is 5 * 18 + 5 * 3 = 105, and its six sectors run to 110, while track 6 begins
  // at 108.
  const struct {
    const char* text;
    const char* saved;
    Bytes data;
  } cases[] = {
      {"PROG     CMD", "PROG.CMD", Patterns(36, 40)},     // end-of-file byte 0: the full sectors only
      {"TEXT     TXT", "TEXT.TXT", Patterns(54, 56)},     // two full sectors and a partial third
      {"CROSS    DAT", "CROSS.DAT", Patterns(105, 110)},  // granule 5 of track 5 on into track 6
      {"MANY     DAT", "MANY.DAT", Join(many)},           // thirteen extents
      {"SYSTEM   SYS", "SYSTEM.SYS", Patterns(72, 72)},   // system, protection 5
      {"HIDDEN   DAT", "HIDDEN.DAT", Patterns(75, 75)},   // invisible
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CopyResult r = Copy(c.text);
    ASSERT_EQ(r.outcome, CopyOutcome::Saved) << r.error;
    EXPECT_EQ(Saved(c.saved), c.data);
    // fpb ends up as the file's size in bytes, so PROG with its five sectors gives 1280.
    EXPECT_EQ(s.fpb, static_cast<double>(c.data.size()));
  }
  EXPECT_TRUE(w.messages.empty());
}

// The sector count and the extents can disagree, and the smaller of the two decides. EMPTY owns a
// granule but has no sectors to save, so an empty file is written. SHORT claims nine sectors, but
// its two granules from track 9 hold only six, 162 to 167, and the copy still counts as saved.
TEST_P(Layout48Disks, EmptyOrShortOfExtentsSavesWhatTheExtentsHold) {
  Layout48Disk d = Sample();
  d.Entry(10, {.name = "EMPTY", .ext = "", .extentBytes = Run48(8, 0, 1)});
  d.Entry(11, {.name = "SHORT", .ext = "", .fullSectors = 9, .extentBytes = Run48(9, 0, 2)});
  ASSERT_EQ(OpenDisk(d).outcome, OpenOutcome::Listed);
  ASSERT_EQ(Copy("EMPTY       ").outcome, CopyOutcome::Saved);
  EXPECT_TRUE(Saved("EMPTY.").empty());
  ASSERT_EQ(Copy("SHORT       ").outcome, CopyOutcome::Saved);
  EXPECT_EQ(Saved("SHORT."), Patterns(162, 167));
}

// One way to make the copy of BAD fail. The change runs after BAD has been placed in slot 10, so
// it can damage the disk or replace that entry. The reason is a piece of text that the error has
// to contain, which shows that the copy failed for the intended cause.
struct Fault {
  const char* name;
  std::function<void(Layout48Disk&)> change;
  const char* reason;
  bool jv3Only = false;
  int cutBytes = 0;  // taken off the end of the image
};

// Inherits the helpers only. GoogleTest ties a TEST_P to the fixture it names, so the tests of
// Layout48Disks do not run again here, and this fixture needs its own instantiation below.
class Layout48CopyFaults : public Layout48Disks {};

TEST_P(Layout48CopyFaults, FailsAndSavesNothing) {
  const Fault faults[] = {
      {"MissingSector", [](Layout48Disk& d) { d.Remove(31, d.shape().firstSector + 1); }, "cannot be read"},
      {"RunPastTheLastTrack",
       [](Layout48Disk& d) { d.Entry(10, {.name = "BAD", .fullSectors = 6, .extentBytes = Run48(39, 5, 2)}); },
       "track 40"},
      {"TrackBeyondTheDisk",
       [](Layout48Disk& d) { d.Entry(10, {.name = "BAD", .fullSectors = 1, .extentBytes = Run48(60, 0, 1)}); },
       "track 60"},
      {"SectorPastTheImageEnd",
       [](Layout48Disk& d) { d.Entry(10, {.name = "BAD", .fullSectors = 3, .extentBytes = Run48(39, 5, 1)}); },
       "cannot be read", true, 256},
  };
  for (const Fault& f : faults) {
    // Cutting bytes off the end is tried on JV3 only. The 256 bytes are one sector's data, and
    // BAD's three sectors, 39 * 18 + 15 = 717 to 719, are the last on the disk.
    if (f.jv3Only && GetParam().dmk) continue;
    SCOPED_TRACE(f.name);
    // The faults share one fixture, so dialog answers left over from one copy must not reach the
    // next.
    w.dialogAnswers.clear();
    Layout48Disk d = Sample();
    d.Entry(10, {.name = "BAD", .fullSectors = 3, .extentBytes = Run48(31, 0, 2)});
    f.change(d);
    Bytes image = ImageOf(d, GetParam().dmk);
    image.resize(image.size() - static_cast<std::size_t>(f.cutBytes));
    // The open has to succeed in spite of the fault: the damage lies outside the directory and
    // shows up only when the file is copied.
    ASSERT_EQ(OpenImage(image).outcome, OpenOutcome::Listed);
    ASSERT_EQ(s.dir48flag, 1);
    // From here on only the copy can add messages, so the count of one below belongs to it.
    w.messages.clear();
    CopyResult r = Copy("BAD      DAT");
    EXPECT_EQ(r.outcome, CopyOutcome::ReadFailed);
    EXPECT_NE(r.error.find(f.reason), std::string::npos) << r.error;
    EXPECT_TRUE(OutputNames().empty());
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0], messages::CopyReadFailed());
  }
}

const Form kForms[] = {{"Jv3", false, 1},
                       {"Dmk", true, 1},
                       {"Jv3FromZero", false, 0},
                       {"DmkFromZero", true, 0},
                       {"Jv3DirectoryTrackMarked", false, 1, false},
                       {"DmkDirectoryTrackMarked", true, 1, false}};
// GoogleTest accepts only letters, digits and underscores in these names, and they have to be
// unique within the suite. A new row in kForms has to keep to that.
auto FormName = [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Forms, Layout48Disks, ::testing::ValuesIn(kForms), FormName);
INSTANTIATE_TEST_SUITE_P(Forms, Layout48CopyFaults, ::testing::ValuesIn(kForms), FormName);

// What the window and the lists show after an Open.
struct Seen {
  OpenOutcome outcome;
  std::vector<std::string> drawing, texts;
  std::vector<std::int32_t> sectors, slots;
  std::vector<Message> messages;
  // Compares the members one by one, so anything added to Seen becomes part of the check that two
  // openings look alike.
  bool operator==(const Seen&) const = default;
};

struct NearMiss {
  const char* name;
  Layout48Shape shape;
  std::function<void(Layout48Disk&)> change;
};

// Bytes 240 to 255 of an entry sector, behind its five entries, hold the signature. Blanking it in
// all sixteen sectors keeps the sectors equal to each other, so only the rule against an all-blank
// signature can turn the disk down.
void BlankSignatures(Layout48Disk& d) {
  for (int j = 0; j < 16; ++j)
    for (int i = 240; i < 256; ++i) d.EntrySector(j)[static_cast<std::size_t>(i)] = ' ';
}

// Only the directory track carries the directory mark, so that the ordinary
// reading lists its sixteen entry sectors and no more.
const NearMiss kNearMisses[] = {
    {"WrongHash", {.markEverySector = false}, [](Layout48Disk& d) { d.IndexByte(3, d.Index()[3] ^ 0x01); }},
    {"TwoSided", {.sides = 2, .markEverySector = false}, [](Layout48Disk&) {}},
    {"MissingIndexSector", {.markEverySector = false}, [](Layout48Disk& d) { d.Remove(17, 2); }},
    {"MissingEntrySector", {.markEverySector = false}, [](Layout48Disk& d) { d.Remove(17, 18); }},
    {"NineteenSectorsOnTheDirectoryTrack",
     {.markEverySector = false},
     [](Layout48Disk& d) {
       // A copy of the directory track's first sector, renumbered 19 and inserted behind that
       // track's eighteen sectors, at 17 * 18 + 18 = 324. The eighteen expected sectors are all
       // still there; the track merely has one too many.
       RecordedSector extra = d.disk().Logical(17 * 18);
       extra.number = 19;
       d.disk().sectors.insert(d.disk().sectors.begin() + 17 * 18 + 18, extra);
     }},
    {"BootBeginsZero", {.markEverySector = false}, [](Layout48Disk& d) { d.Boot()[0] = 0x00; }},
    {"DirectoryTrackZero", {.markEverySector = false}, [](Layout48Disk& d) { d.Boot()[1] = 0; }},
    {"DirectoryTrackPastTheLast", {.markEverySector = false}, [](Layout48Disk& d) { d.Boot()[1] = 40; }},
    {"AllocationBit6", {.markEverySector = false}, [](Layout48Disk& d) { d.Allocation()[39] = 0x40; }},
    {"AllocationOfTheDirectoryTrack", {.markEverySector = false}, [](Layout48Disk& d) { d.Allocation()[17] = 0x1F; }},
    {"SignatureDiffersInOneSector", {.markEverySector = false}, [](Layout48Disk& d) { d.EntrySector(15)[250] = 'X'; }},
    {"SignatureAllBlanks", {.markEverySector = false}, BlankSignatures},
    {"SignatureNotPrintable",
     {.markEverySector = false},
     [](Layout48Disk& d) {
       // The same byte changes in all sixteen sectors, so the signatures still agree and only the
       // test for printable characters can fail.
       for (int j = 0; j < 16; ++j) d.EntrySector(j)[255] = 0x7F;
     }},
    {"NoEntryInUse",
     {.markEverySector = false},
     [](Layout48Disk& d) {
       // These are the slots of the six files the sample disk lists, counted five to a sector: 5
       // and 7 are slots 0 and 2 of the second entry sector.
       for (int slot : {0, 1, 2, 3, 5, 7}) d.Deleted(slot, {.name = "X", .extentBytes = {}});
     }},
    // As on the disks seen, nearly every sector marked: the ordinary reading
    // lists thousands of garbage rows.
    {"WrongHashEverySectorMarked", {}, [](Layout48Disk& d) { d.IndexByte(3, d.Index()[3] ^ 0x01); }},
};

class Layout48NearMisses : public CommandTest, public ::testing::WithParamInterface<std::tuple<bool, int>> {
 protected:
  // The drawing and message records grow with each open, so they are cleared first; otherwise the
  // second look would also contain the first.
  Seen OpenAndLook(const Bytes& image) {
    w.drawing.clear();
    w.messages.clear();
    // The order inside the braces matters. List initialization evaluates from left to right, so
    // the image is opened before the drawing, the list and the messages are copied. With
    // parentheses that order would not be guaranteed.
    Seen seen{OpenImage(image).outcome, w.drawing, ListTexts(s.List1), {}, {}, w.messages};
    for (int i = 0; i < s.List1.ListCount(); ++i) {
      seen.sectors.push_back(s.List1.ItemData(i));
      seen.slots.push_back(s.List2.ItemData(i));
    }
    return seen;
  }
};

// A near miss is read the ordinary way, exactly as the same disk whose boot
// sector begins 0x00 like a disk of the 32-byte-entry family: that first
// condition fails before any other is looked at.
TEST_P(Layout48NearMisses, IsReadAsBefore) {
  const auto [dmk, index] = GetParam();
  const NearMiss& m = kNearMisses[index];
  Layout48Disk d = SampleLayout48Disk(m.shape);
  m.change(d);
  const Seen seen = OpenAndLook(ImageOf(d, dmk));
  // Has to be checked before the second open below, which decides the flag anew.
  EXPECT_EQ(s.dir48flag, 0);
  d.Boot()[0] = 0x00;
  EXPECT_TRUE(seen == OpenAndLook(ImageOf(d, dmk)));
  EXPECT_FALSE(seen.texts.empty());
  if (m.shape.markEverySector) {
    // Guards the case itself: with the mark on nearly every sector, the ordinary reading has to
    // run far beyond the sixteen entry sectors, which hold at most 128 entries of 32 bytes.
    EXPECT_GT(seen.texts.size(), 1000u);
  }
  ASSERT_GE(seen.drawing.size(), 4u);
  // The fourth drawing call prints the summary, and its last seven characters are the granule
  // text. The ordinary reading gives 6 sectors a granule where the 48-byte layout gives 3, so this
  // shows which one was used.
  EXPECT_EQ(seen.drawing[3].substr(seen.drawing[3].size() - 7), "Spg = 6") << seen.drawing[3];
}

// Runs each near miss in both containers. The parameter is an index into the table, so a new row
// is picked up through std::size, and the container in front of the name keeps the two runs apart.
INSTANTIATE_TEST_SUITE_P(Disks, Layout48NearMisses,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Range(0, static_cast<int>(std::size(kNearMisses)))),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                           return std::string(std::get<0>(info.param) ? "Dmk" : "Jv3") +
                                  kNearMisses[std::get<1>(info.param)].name;
                         });

TEST_F(CommandTest, OrdinaryDiskWithTheSameDirectoryTrackByteIsNotTakenForTheLayout) {
  // 18 sectors from 1 on one side, directory on track 17, boot byte 1 = 17.
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .firstSector = 1, .doubleDensity = true});
  // The shape and the directory track byte both fit the 48-byte layout, so the 0x00 at the start
  // of the boot sector is what speaks against it here.
  d.disk().Logical(0).data[0] = 0x00;
  d.disk().Logical(0).data[1] = 17;
  d.Entry(0, 0, {.name = "PLAIN", .ext = "DAT", .records = 2, .extentBytes = Extents({Pair(3, 0, 1)})});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.dir48flag, 0);
  EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"PLAIN    DAT"}));
  EXPECT_EQ(s.spgaa, "   Spg = 6");
  ASSERT_EQ(Copy("PLAIN    DAT").outcome, CopyOutcome::Saved);
  // Track 3 starts at logical sector 3 * 18 = 54, and the two records are sectors 54 and 55.
  EXPECT_EQ(Saved("PLAIN.DAT"), Patterns(54, 55));
}

}  // namespace
}  // namespace vorlip::testing
