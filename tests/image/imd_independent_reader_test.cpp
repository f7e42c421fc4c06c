// Every IMD file the builders write, read by an independent reader of the
// container (dsktrans and dskscan of Debian's libdsk-utils): the sectors'
// data as dsktrans copies it into a raw file, and each track's encoding,
// sector IDs and sizes as dskscan reports them, against what the builder
// meant.  Skipped where the tools are not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/image_fixture.h"
#include "testkit/imd_builder.h"

namespace vorlip::testing {
namespace {

bool HaveTools() { return std::system("command -v dsktrans >/dev/null 2>&1 && command -v dskscan >/dev/null 2>&1") == 0; }

std::string RunTool(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// A track dsktrans can copy by a plain geometry: 256-byte sectors with the
// track's own IDs, numbered in one run.
bool PlainTrack(const ImdTrackPlan& t, int& base) {
  if (t.sectors.empty()) return false;
  base = 256;
  for (const ImdSectorPlan& s : t.sectors) {
    if (s.data.size() != 256) return false;
    if ((s.idCylinder >= 0 && s.idCylinder != t.cylinder) || (s.idHead >= 0 && s.idHead != t.head)) return false;
    base = std::min(base, s.number);
  }
  std::vector<bool> seen(t.sectors.size(), false);
  for (const ImdSectorPlan& s : t.sectors) {
    const int k = s.number - base;
    if (k >= static_cast<int>(seen.size()) || seen[static_cast<std::size_t>(k)]) return false;
    seen[static_cast<std::size_t>(k)] = true;
  }
  return true;
}

// dsktrans takes no cylinder 0 for -first and -last: cylinder 0 is copied
// with the whole disk (the tracks that do not fit the geometry failing).
std::string Cylinder(int c) {
  return c == 0 ? "" : " -first " + std::to_string(c) + " -last " + std::to_string(c);
}

class IndependentReader : public ::testing::TestWithParam<SampleImd> {
 protected:
  TempFolder folder;
};

TEST_P(IndependentReader, CopiesAndScansWhatTheBuilderMeant) {
  if (!HaveTools()) GTEST_SKIP() << "dsktrans and dskscan (libdsk-utils) are not installed";
  const ImdPlan& plan = GetParam().plan;
  const std::string imd = folder.File("disk.imd");
  WriteFile(imd, ToImd(plan));
  int cylinders = 0, heads = 1;
  for (const ImdTrackPlan& t : plan.tracks) {
    cylinders = std::max(cylinders, t.cylinder + 1);
    if (t.head == 1) heads = 2;
  }

  // dskscan: per track the encoding, then each sector's ID and size.
  std::map<std::pair<int, int>, std::string> scanned;
  {
    std::istringstream lines(RunTool("dskscan -type imd -last " + std::to_string(std::max(cylinders - 1, 1)) + " " + Quoted(imd)));
    const std::regex track(R"(Cylinder\s+(\d+) Head (\d+):)");
    const std::regex encoding(R"(Encoding: (\w+))");
    const std::regex id(R"(Cyl (\d+)(?:<!>)?\s+Head (\d+)(?:<!>)?\s+Sec\s+(\d+) size\s+(\d+))");
    std::string line;
    std::pair<int, int> at{-1, -1};
    std::smatch m;
    while (std::getline(lines, line, '\n')) {
      if (std::regex_search(line, m, track))
        at = {std::stoi(m[1]), std::stoi(m[2])};
      else if (std::regex_search(line, m, encoding))
        scanned[at] += std::string(m[1]) + ";";
      else if (std::regex_search(line, m, id))
        scanned[at] += std::to_string(std::stoi(m[1])) + "/" + std::string(m[2]) + "/" + std::string(m[3]) + "/" +
                       std::string(m[4]) + ";";
    }
  }
  for (const ImdTrackPlan& t : plan.tracks) {
    std::string meant = std::string(t.mode < 3 ? "fm" : "mfm") + ";";
    for (const ImdSectorPlan& s : t.sectors)
      meant += std::to_string(s.idCylinder >= 0 ? s.idCylinder : t.cylinder) + "/" +
               std::to_string(s.idHead >= 0 ? s.idHead : t.head) + "/" + std::to_string(s.number) + "/" +
               std::to_string(s.data.size()) + ";";
    EXPECT_EQ(scanned[std::make_pair(t.cylinder, t.head)], meant) << "cylinder " << t.cylinder << " head " << t.head;
  }

  // dsktrans: one cylinder at a time, by a geometry made for it, into a raw
  // file; every sector with data compared.
  const std::string home = folder.File("home");
  std::filesystem::create_directory(home);
  int compared = 0;
  for (int c = 0; c < cylinders; ++c) {
    std::vector<const ImdTrackPlan*> tracks;
    int base = 0, count = 0, mode = -1;
    bool plain = true;
    for (const ImdTrackPlan& t : plan.tracks) {
      if (t.cylinder != c) continue;
      int b = 0;
      plain = plain && PlainTrack(t, b) && (tracks.empty() || (b == base && static_cast<int>(t.sectors.size()) == count &&
                                                               (t.mode < 3) == (mode < 3)));
      base = b;
      count = static_cast<int>(t.sectors.size());
      mode = t.mode;
      tracks.push_back(&t);
    }
    if (!plain || tracks.empty()) continue;
    std::ofstream rc(home + "/.libdskrc", std::ios::trunc);
    rc << "[built]\ndescription = built in code\nsides = alt\ncylinders = " << cylinders << "\nheads = " << heads
       << "\nsectors = " << count << "\nsecbase = " << base << "\nsecsize = 256\ndatarate = SD\nrecmode = "
       << (mode < 3 ? "FM" : "MFM") << "\nskipdeleted = N\n";
    rc.close();
    const std::string raw = folder.File("cylinder-" + std::to_string(c) + ".raw");
    RunTool("HOME=" + Quoted(home) + " dsktrans -stubborn -format built" + Cylinder(c) + " -itype imd " + Quoted(imd) + " -otype raw " + Quoted(raw));
    const Bytes copied = ReadFile(raw);
    for (const ImdTrackPlan* t : tracks)
      for (const ImdSectorPlan& s : t->sectors) {
        if (s.type == 0) continue;
        const std::size_t at = static_cast<std::size_t>(((c * heads + t->head) * count + s.number - base) * 256);
        ASSERT_LE(at + 256, copied.size()) << "cylinder " << c;
        EXPECT_EQ(Bytes(copied.begin() + static_cast<long>(at), copied.begin() + static_cast<long>(at) + 256),
                  MeantData(s))
            << "cylinder " << c << " head " << t->head << " sector " << s.number;
        ++compared;
      }
  }
  EXPECT_GT(compared, 0) << "no track of this sample could be copied by a plain geometry";
}

INSTANTIATE_TEST_SUITE_P(Built, IndependentReader, ::testing::ValuesIn(SampleImds()), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
});

}  // namespace
}  // namespace vorlip::testing
