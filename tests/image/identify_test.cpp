// Telling the container from the first bytes, the two rejections, and files
// too short for the bytes a test reads.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "support/image_fixture.h"

namespace vorlip::testing {
namespace {

const Message kRealDisk{
    "** ERROR **  This file is a DMK type REAL disk format,\r                     used to access REAL Disks",
    "Error", Buttons::Ok, Icon::None, Answer::Ok};
const Message kNoHeader{
    "** ERROR **\r This file does not have an EMULATOR Disk format HEADER\r"
    "    It may be a Disk file for use with a dedicated program",
    "Error", Buttons::Ok, Icon::None, Answer::Ok};

// A DMK header of track length `length` followed by `records` blank records.
Bytes DmkHeader(int length, int records = 0) {
  Bytes b(16 + static_cast<std::size_t>(records) * static_cast<std::size_t>(length), 0);
  b[1] = static_cast<std::uint8_t>(records);
  b[2] = static_cast<std::uint8_t>(length & 0xFF);
  b[3] = static_cast<std::uint8_t>(length >> 8);
  return b;
}

void PutSignature(Bytes& b, int matching = 4) {
  const std::uint8_t sig[4] = {0x78, 0x56, 0x34, 0x12};
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(12 + i)] = i < matching ? sig[i] : 0x00;
}

struct IdentifyCase {
  const char* name;
  Bytes image;
  Container container;
  const Message* message;  // shown by the identification, or none
};
void PrintTo(const IdentifyCase& c, std::ostream* os) { *os << c.name; }

Bytes Jv3Image() { return ToJv3(StandardDisk({.tracks = 2, .sides = 1, .sectorsPerSide = 10})); }

std::vector<IdentifyCase> IdentifyCases() {
  std::vector<IdentifyCase> cases;
  cases.push_back({"Jv1Signature", ToJv1(Jv1Disk(40)), Container::JV1, nullptr});
  cases.push_back({"Jv1SignatureInAThreeByteFile", {0x00, 0xFE, 0x11}, Container::JV1, nullptr});
  cases.push_back({"Dmk6400", DmkHeader(6400, 1), Container::DMK, nullptr});
  cases.push_back({"Dmk3264", DmkHeader(3264, 1), Container::DMK, nullptr});
  cases.push_back({"Jv3", Jv3Image(), Container::JV3, nullptr});
  {
    Bytes b = DmkHeader(6400, 1);
    PutSignature(b);
    cases.push_back({"RealDiskSignature", b, Container::Rejected, &kRealDisk});
  }
  {
    Bytes b = DmkHeader(3264, 1);
    PutSignature(b, 3);
    cases.push_back({"ThreeOfFourSignatureBytesIsAnOrdinaryDmk", b, Container::DMK, nullptr});
  }
  {
    Bytes b = DmkHeader(5000, 1);
    PutSignature(b);
    cases.push_back({"SignatureWithAnotherTrackLengthIsJudgedAsJv3", b, Container::Rejected, &kNoHeader});
  }
  cases.push_back({"OtherTrackLengthIsJudgedAsJv3", DmkHeader(6401, 1), Container::Rejected, &kNoHeader});
  {
    Bytes b = Jv3Image();
    b[9] = 1;  // fourth header on another track
    cases.push_back({"Jv3HeadersOnDifferentTracks", b, Container::Rejected, &kNoHeader});
  }
  {
    Bytes b = Jv3Image();
    b[2] = 0x12;  // 0x00 0xFE 0x12: not quite JV1, and the headers still agree
    b[1] = 0xFE;
    cases.push_back({"AlmostJv1IsJudgedFurther", b, Container::JV3, nullptr});
  }
  // Index fileend is readable and holds 0: a 9-byte candidate has its
  // fourth track byte.
  cases.push_back(
      {"NineByteCandidateReadsTheExtraZero", {5, 1, 0, 5, 2, 0, 5, 3, 0}, Container::Rejected, &kNoHeader});
  cases.push_back({"NineByteCandidateAllZeroTracks", {0, 1, 0, 0, 2, 0, 0, 3, 0}, Container::JV3, nullptr});
  return cases;
}

class IdentifyTest : public ImageTest, public ::testing::WithParamInterface<IdentifyCase> {};

TEST_P(IdentifyTest, TellsTheContainer) {
  const IdentifyCase& c = GetParam();
  EXPECT_EQ(Identify(c.image), c.container);
  if (c.message) {
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0], *c.message);
  } else {
    EXPECT_TRUE(w.messages.empty());
  }
  EXPECT_EQ(s.jv1, c.container == Container::JV1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Images, IdentifyTest, ::testing::ValuesIn(IdentifyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A rejection ends the analysis: nothing is drawn or listed after the clear.
TEST_F(ImageTest, ARejectedImageEndsTheAnalysis) {
  for (bool realDisk : {true, false}) {
    Bytes image = realDisk ? DmkHeader(6400, 12) : DmkHeader(6000, 12);
    if (realDisk) PutSignature(image);
    w.messages.clear();
    Open(image);
    EXPECT_EQ(AnalyseDisk(s, w), AnalysisEnd::Rejected);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0], realDisk ? kRealDisk : kNoHeader);
    EXPECT_TRUE(w.drawing.empty());
    EXPECT_EQ(s.List1.ListCount(), 0);
    EXPECT_FALSE(s.imagefile);
  }
}

TEST_F(ImageTest, DmkTrackLengthSetsDensityGranuleAndDataMarkDistance) {
  ASSERT_EQ(Identify(DmkHeader(6400, 1)), Container::DMK);
  EXPECT_EQ(s.dmkflag, 1);
  EXPECT_EQ(s.trkindex, 6400);
  EXPECT_EQ(s.dens, 2);
  EXPECT_EQ(s.spg, 6);
  EXPECT_EQ(s.damindex, 44);

  ASSERT_EQ(Identify(DmkHeader(3264, 1)), Container::DMK);
  EXPECT_EQ(s.trkindex, 3264);
  EXPECT_EQ(s.dens, 1);
  EXPECT_EQ(s.spg, 5);
  EXPECT_EQ(s.damindex, 24);
}

TEST_F(ImageTest, RejectionsLeaveTheFieldsOfTheStepsTheyPassed) {
  Bytes real = DmkHeader(3264, 1);
  PutSignature(real);
  ASSERT_EQ(Identify(real), Container::Rejected);
  EXPECT_EQ(s.jv1, 0);
  EXPECT_EQ(s.dmkflag, 1);
  EXPECT_EQ(s.trkindex, 3264);
  EXPECT_EQ(s.dens, 1);
  EXPECT_EQ(s.damindex, 24);
  EXPECT_EQ(s.fileend, static_cast<int32>(real.size()));

  // No header: trkindex and spg set, damindex kept from the image before.
  Bytes junk = DmkHeader(0x1234, 1);
  junk[0] = 9;
  ASSERT_EQ(Identify(junk), Container::Rejected);
  EXPECT_EQ(s.jv1, 0);
  EXPECT_EQ(s.dmkflag, 0);
  EXPECT_EQ(s.trkindex, 0x1234);
  EXPECT_EQ(s.spg, 5);
  EXPECT_EQ(s.damindex, 24);
  EXPECT_EQ(w.messages.size(), 2u);

  // The next image is taken normally.
  ASSERT_EQ(Identify(Jv3Image()), Container::JV3);
  EXPECT_EQ(s.fileend, static_cast<int32>(Jv3Image().size()));
  EXPECT_EQ(w.messages.size(), 2u);
}

// Files too short for a byte that a test reads end the analysis with a
// run-time failure and no message.
struct ShortCase {
  const char* name;
  Bytes image;
};
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class ShortFileTest : public ImageTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortFileTest, EndsTheAnalysisWithoutAMessage) {
  Open(GetParam().image);
  EXPECT_THROW(AnalyseDisk(s, w), RunTimeFailure);
  EXPECT_TRUE(w.messages.empty());
  EXPECT_FALSE(s.imagefile);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShortFileTest,
    ::testing::Values(ShortCase{"Empty", {}},                    // byte 1 at the JV1 test
                      ShortCase{"OneByte", {0x05}},              // byte 2 at the JV1 test
                      ShortCase{"TwoBytes", {0x05, 0x06}},       // byte 3, the track length
                      ShortCase{"DmkOf14Bytes", [] { Bytes b = DmkHeader(6400); b.resize(14); return b; }()},
                      ShortCase{"DmkOf14BytesStartingTheSignature",
                                [] { Bytes b = DmkHeader(6400); PutSignature(b); b.resize(14); return b; }()},
                      ShortCase{"Jv3CandidateOf8Bytes", {0, 1, 0, 0, 2, 0, 0, 3}},
                      // Byte 9 is read even when byte 3 already differs.
                      ShortCase{"Jv3CandidateOf8BytesWithAnotherTrack", {0, 1, 0, 1, 2, 0, 0, 3}},
                      // A header table cut short inside an entry.
                      ShortCase{"Jv3TableCutInsideAnEntry", {0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlip::testing
