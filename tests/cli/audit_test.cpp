// vorlip-cli audit over a folder of built images: two identical images, one
// file shared by two different ones, an image that is not one; the JSON read
// back with a JSON parser, the CSV with a CSV parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_images.h"
#include "testkit/dos_disk.h"

namespace vorlip::testing {
namespace {

using nlohmann::json;

// RFC 4180 records: fields split at commas, quoted fields with doubled
// quotes, records ended by CRLF.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // One record with one empty field is there from the start, so records.back().back() is valid
  // before anything has been read.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken anew for each character: appending a field or a record can move the vectors' storage,
    // and a reference kept from before would then dangle.
    std::string& field = records.back().back();
    if (quoted) {
      // Inside quotes, a quote followed by another stands for one quote: the text "a""b" gives
      // a"b. The bound check lets a quote that is the last character fall through to the closing
      // case.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // Skips the LF of the pair and opens the next record with one empty field. A CR without LF,
      // or an LF alone, does not end a record and stays in the field.
      ++i;
      records.emplace_back(1);
    } else {
      field += c;
    }
  }
  // After a final CRLF the last record is a single empty field that no text filled, so it is
  // dropped. Text ending without CRLF keeps its last record, and empty text gives no records at
  // all.
  if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
  return records;
}

class Audit : public Cli {
 protected:
  // archive/a.dsk and archive/b.dsk the same JV1 (EMPTY/, FILE/DAT,
  // PROG/BAS); archive/more/c.dsk a JV3 whose SAME/TXT holds the sectors of
  // FILE/DAT; archive/broken.dsk too short for any header.
  void SetUp() override {
    // Must run first: it empties and recreates the test folder, which would wipe images written
    // before it.
    Cli::SetUp();
    Image(GoodJv1(), "archive/a.dsk");
    Image(GoodJv1(), "archive/b.dsk");
    DosDisk c({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
    // Same extent start and record count as FILE/DAT under another name, so the two files can be
    // matched by content only.
    c.Entry(0, 0, {.name = "SAME", .ext = "TXT", .records = 3, .extentBytes = Extents({Pair(5, 0, 1)})});
    c.Entry(0, 1, {.name = "OWN", .ext = "DAT", .records = 2, .extentBytes = Extents({Pair(30, 0, 1)})});
    Image(c.Image(Layout::JV3), "archive/more/c.dsk");
    // Sorts between archive/b.dsk and archive/more/c.dsk, which is why the tests find it at index
    // 2.
    Image(Bytes(5, 0), "archive/broken.dsk");
  }
};

TEST_F(Audit, JsonNamesTheIdenticalImagesAndTheSharedFile) {
  CliRun r = Run({"audit", "-r", "--json", "--files", "archive"});
  EXPECT_EQ(r.status, 1) << "one image is not listed";
  EXPECT_EQ(r.err, "");
  const json report = json::parse(r.out);
  const json& images = report.at("images");
  // Images come in path order: a.dsk, b.dsk, broken.dsk, more/c.dsk. The ASSERT guards the fixed
  // indices used below.
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].at("image"), "archive/a.dsk");
  EXPECT_EQ(images[0].at("container"), "JV1");
  EXPECT_EQ(images[0].at("reading"), "standard");
  EXPECT_EQ(images[0].at("layout"), 32);
  EXPECT_EQ(images[0].at("files"), 3);
  EXPECT_EQ(images[0].at("other_records"), 0);
  EXPECT_EQ(images[0].at("damaged_sectors"), 0);
  EXPECT_EQ(images[0].at("outcome"), "listed");
  EXPECT_EQ(images[0].at("sha256"), images[1].at("sha256"));
  EXPECT_EQ(images[2].at("image"), "archive/broken.dsk");
  EXPECT_EQ(images[2].at("outcome"), "silent_end");
  EXPECT_EQ(images[2].at("container"), nullptr);
  EXPECT_EQ(images[3].at("image"), "archive/more/c.dsk");
  EXPECT_EQ(images[3].at("container"), "JV3");

  // The later image points to the earlier one, and the pair is given once, not in both directions.
  EXPECT_EQ(report.at("identical_images"), json::parse(R"([{"image": "archive/b.dsk", "same_as": "archive/a.dsk"}])"));
  const json& shared = report.at("shared_files");
  // a.dsk and b.dsk have their files in common too, but b.dsk is already reported as identical, so
  // one group is left and it names only a.dsk and c.dsk.
  ASSERT_EQ(shared.size(), 1u) << shared;
  EXPECT_EQ(shared[0].at("bytes"), 768);
  EXPECT_EQ(shared[0].at("files"), json::parse(R"([{"image": "archive/a.dsk", "name": "FILE/DAT"},
                                                   {"image": "archive/more/c.dsk", "name": "SAME/TXT"}])"));

  // The file rows: every file of every image, the shared digest on both.
  std::map<std::string, json> files;
  // Image path and file name make the key, since FILE/DAT occurs in two images. Rows with equal
  // keys would collapse here and make the count fall below eight: 3 + 3 from the JV1 pair, 2 from
  // c.dsk, 0 from broken.dsk.
  for (const json& f : report.at("files")) files[f.at("image").get<std::string>() + " " + f.at("name").get<std::string>()] = f;
  ASSERT_EQ(files.size(), 8u);
  EXPECT_EQ(files.at("archive/a.dsk FILE/DAT").at("sha256"), shared[0].at("sha256"));
  EXPECT_EQ(files.at("archive/more/c.dsk SAME/TXT").at("sha256"), shared[0].at("sha256"));
  EXPECT_EQ(files.at("archive/a.dsk PROG/BAS").at("size"), 2560);
  EXPECT_EQ(files.at("archive/a.dsk EMPTY/").at("kind"), "empty");
  EXPECT_EQ(Tree().count("archive/a.dsk"), 1u);
  // Six paths: the folders archive and archive/more, and the four images.
  EXPECT_EQ(Tree().size(), 6u) << "the audit writes nothing";
}

TEST_F(Audit, CsvGivesTheSameRecords) {
  CliRun r = Run({"audit", "--csv", "-r", "--files", "archive"});
  const std::vector<std::vector<std::string>> records = ParseCsv(r.out);
  ASSERT_FALSE(records.empty());
  const std::vector<std::string>& header = records[0];
  std::map<std::string, std::size_t> column;
  // Columns are looked up by header name, so the checks do not depend on the order of the columns.
  for (std::size_t i = 0; i < header.size(); ++i) column[header[i]] = i;
  // Holds pointers into records, which is not changed after this point, so they stay valid.
  std::map<std::string, std::vector<const std::vector<std::string>*>> byKind;
  for (std::size_t i = 1; i < records.size(); ++i) {
    // Rows of different kinds share one header and must have its full width, or the column lookups
    // below would read past a short row.
    ASSERT_EQ(records[i].size(), header.size()) << i;
    byKind[records[i][column.at("record")]].push_back(&records[i]);
  }
  ASSERT_EQ(byKind["image"].size(), 4u);
  EXPECT_EQ((*byKind["image"][0])[column.at("files")], "3");
  EXPECT_EQ((*byKind["image"][2])[column.at("reason")], "not a disk image: too short for any header");
  EXPECT_EQ(byKind["file"].size(), 8u);
  ASSERT_EQ(byKind["identical_image"].size(), 1u);
  EXPECT_EQ((*byKind["identical_image"][0])[column.at("image")], "archive/b.dsk");
  EXPECT_EQ((*byKind["identical_image"][0])[column.at("same_as")], "archive/a.dsk");
  // Where the JSON has one group with a list of files, the CSV has one row for each file; the
  // equal sha256 is what ties the two rows together.
  ASSERT_EQ(byKind["shared_file"].size(), 2u);
  EXPECT_EQ((*byKind["shared_file"][0])[column.at("name")], "FILE/DAT");
  EXPECT_EQ((*byKind["shared_file"][1])[column.at("name")], "SAME/TXT");
  EXPECT_EQ((*byKind["shared_file"][0])[column.at("sha256")], (*byKind["shared_file"][1])[column.at("sha256")]);
}

TEST_F(Audit, PlainLinesAndUsage) {
  CliRun r = Run({"audit", "archive/a.dsk", "archive/b.dsk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "archive/a.dsk: JV1, standard reading, 32-byte entries, 3 files, 0 other records, 0 damaged sectors "
            "(0 files hold them); listed\n"
            "archive/b.dsk: JV1, standard reading, 32-byte entries, 3 files, 0 other records, 0 damaged sectors "
            "(0 files hold them); listed\n"
            "total: 2 images (2 listed fully), 6 files (0 damaged), 1 identical image, 0 files shared\n"
            "identical: archive/b.dsk is archive/a.dsk\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Run({"audit", "--json", "--csv", "archive"}).status, 2);
  EXPECT_EQ(Run({"audit", "archive"}).out.find("it is a folder (-r takes the images under it)") != std::string::npos, true);
}

// A person's report: the images' lines, the totals, the identical images;
// the shared files only with --files or -v; a status that is not 0 says why
// on standard error.
TEST_F(Audit, PlainReportEndsWithTotalsAndSaysWhyItFailed) {
  const std::string images =
      "archive/a.dsk: JV1, standard reading, 32-byte entries, 3 files, 0 other records, 0 damaged sectors "
      "(0 files hold them); listed\n"
      "archive/b.dsk: JV1, standard reading, 32-byte entries, 3 files, 0 other records, 0 damaged sectors "
      "(0 files hold them); listed\n"
      "archive/broken.dsk: not listed: not a disk image: too short for any header\n"
      "archive/more/c.dsk: JV3, standard reading, 32-byte entries, 2 files, 0 other records, 0 damaged sectors "
      "(0 files hold them); listed\n";
  const std::string totals =
      "total: 4 images (3 listed fully), 8 files (0 damaged), 1 identical image, 1 file shared\n"
      "identical: archive/b.dsk is archive/a.dsk\n";
  CliRun plain = Run({"audit", "-r", "archive"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out, images + totals);
  EXPECT_EQ(plain.err, "vorlip-cli: 1 of 4 images not listed fully\n");

  for (const char* more : {"-v", "--verbose", "--files"}) {
    SCOPED_TRACE(more);
    CliRun r = Run({"audit", "-r", more, "archive"});
    EXPECT_EQ(r.status, 1);
    const std::string shared = r.out.substr(r.out.find("identical: "));
    ASSERT_EQ(shared.find("identical: archive/b.dsk is archive/a.dsk\nshared: "), 0u) << r.out;
    EXPECT_NE(shared.find(" (768 bytes): archive/a.dsk FILE/DAT; archive/more/c.dsk SAME/TXT\n"), std::string::npos)
        << shared;
    if (std::string(more) == "--files") {
      EXPECT_EQ(r.out.find(images.substr(0, images.find('\n') + 1) + "  EMPTY/  0 bytes  empty  "), 0u) << r.out;
    } else {
      EXPECT_EQ(r.out.find(images + totals), 0u) << r.out;
    }
  }
  EXPECT_EQ(Run({"audit", "archive/a.dsk"}).err, "") << "listed fully: nothing to say";
}

// The report keeps a few numbers of each image and a few dozen bytes of
// each file with data, not its files' rows: the memory of a run follows its
// workers.  Each image here lists 22,664 entries (files of one sector,
// empty files, or records that are not files); a report that kept every
// row held about 8 MB per image.
TEST_F(Cli, AuditMemoryFollowsTheWorkersNotTheImages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer holds freed memory back";
#endif
  if (CliIsWindowsBuild()) GTEST_SKIP() << "the runner's memory is measured, not the program's";
  constexpr int kEach = 8;
  fs::create_directory(dir_ / "archive");
  const Bytes kinds[] = {ManyDataEntriesJv3(22664), ManyEntriesJv3(22664, false, true), ManyEntriesJv3(22664, true, true)};
  for (int k = 0; k < 3; ++k) {
    Bytes image = kinds[k];
    for (int i = 0; i < kEach; ++i) {
      // Each image other than the rest (a byte of a free slot), so that
      // none is identical to another.
      image[image.size() - 1] = static_cast<std::uint8_t>(i);
      WriteFile((dir_ / "archive" / ("k" + std::to_string(k) + "-" + std::to_string(i) + ".dsk")).string(), image);
    }
  }
  ::setenv("VORLIP_CLI_WORKERS", "2", 1);
  for (const std::vector<std::string>& how : {std::vector<std::string>{}, {"--files"}, {"--json"}, {"--json", "--files"}}) {
    std::vector<std::string> args = {"audit", "-r", "archive"};
    args.insert(args.begin() + 1, how.begin(), how.end());
    SCOPED_TRACE(how.empty() ? "plain" : how.back());
    CliRun r = Run(args);
    EXPECT_EQ(r.status, 1) << "the images of records that are not files are not listed fully";
    if (how.empty()) {
      EXPECT_NE(r.out.find("total: 24 images (16 listed fully), 362624 files (0 damaged), 0 identical images, 468 files shared"),
                std::string::npos) << r.out.substr(r.out.size() - 300);
    }
    EXPECT_LT(r.peakKb, 100 * 1024) << "KB at the peak";
    std::printf("peak %ld KB\n", r.peakKb);
  }
  ::unsetenv("VORLIP_CLI_WORKERS");
}

}  // namespace
}  // namespace vorlip::testing
