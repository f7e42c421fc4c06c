// The guard of the readings beyond the standard one, over every sample disk
// of the corpus (every container, geometry and DOS variant the builders
// make): wherever the standard reading alone lists entries, the Open
// command takes that reading and lists exactly those entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_fixture.h"
#include "testkit/sample_disks.h"

namespace vorlip::testing {
namespace {

// The standard reading alone: identification, geometry, directory.
std::vector<std::string> StandardListing(const std::string& path) {
  State s;
  FakeWindow w;
  s.openflag = 1;
  OpenFile(s, w, path);
  try {
    LoadImage(s, w);
    switch (IdentifyImage(s, w)) {
      case Container::JV1: SetJv1Geometry(s); LocateDirectory(s, w, true); break;
      case Container::JV3: ScanJv3Geometry(s); LocateDirectory(s, w, false); break;
      case Container::DMK: ScanDmkGeometry(s); LocateDirectory(s, w, false); break;
      case Container::Rejected: break;
    }
  } catch (const RunTimeFailure&) {
  }
  std::vector<std::string> texts;
  for (const auto& item : s.List1.Items()) texts.push_back(item.text);
  return texts;
}

TEST_F(CommandTest, NoReadingBeyondTheStandardOneTakesADiskItLists) {
  int listed = 0;
  for (const samples::Sample& sample : samples::SeedImages()) {
    SCOPED_TRACE(sample.name);
    const std::string path = images.File(sample.name);
    WriteFile(path, sample.bytes);
    const std::vector<std::string> standard = StandardListing(path);
    if (standard.empty()) continue;
    ++listed;
    s = State{};
    w = FakeWindow{};
    const OpenResult opened = OpenPath(path);
    EXPECT_EQ(opened.reading, kStandardReading);
    EXPECT_EQ(ListTexts(s.List1), standard);
  }
  EXPECT_GT(listed, 10);
}

// Nor is any of them, listed or not, taken for a CP/M disk: the CP/M
// reading lists nothing from the other families' bytes.
TEST_F(CommandTest, NoSampleOfTheOtherFamiliesIsTakenForACpmDisk) {
  for (const samples::Sample& sample : samples::SeedImages()) {
    SCOPED_TRACE(sample.name);
    s = State{};
    w = FakeWindow{};
    EXPECT_NE(OpenImage(sample.bytes, sample.name).reading, kCpmReading);
    EXPECT_FALSE(s.cpm);
  }
}

}  // namespace
}  // namespace vorlip::testing
