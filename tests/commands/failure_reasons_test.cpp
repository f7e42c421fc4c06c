// Failure kinds, set where a failure is raised, and the plain reasons made
// from them: the words follow the kind and the record, never the text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/failure_reasons.h"
#include "state/state.h"

namespace vorlip {
namespace {

// Checks three stages of a failure's path: the kind and number it carries when thrown, the words
// chosen for each kind, and the reason shown for an open that ended silently. The first two tests
// walk tables and give each row a fresh State. The wording table passes kinds in directly, so it
// doesn't depend on the raises above it. The last test edits one OpenResult step by step, so the
// order of its checks matters.
struct Raised {
  const char* name;
  std::function<void(State&)> raise;
  FailureKind kind;
  long long number;
};

TEST(FailureKinds, EachFailureCarriesTheKindAndNumberOfWhereItWasRaised) {
  // The number is the offending index or value with its sign kept: range(-3, 2) reports its start,
  // -3, and Checked16(40000) reports 40000, which is above 32767. Rows with no whole number to
  // report, such as position 1.5, expect 0.
  const std::vector<Raised> cases = {
      {"past the image", [](State& s) { s.diskbuf.at(20); }, FailureKind::ReadPastImage, 20},
      {"before the image", [](State& s) { s.diskbuf.range(-3, 2); }, FailureKind::ReadBeforeImage, -3},
      {"past the gathered file", [](State& s) { s.filebuf.at(9); }, FailureKind::ReadPastGathered, 9},
      {"half a position", [](State& s) { s.diskbuf.at(1.5); }, FailureKind::NotWholeNumber, 0},
      {"track table", [](State& s) { s.trkstartsec.at(254); }, FailureKind::TrackBeyondTables, 254},
      {"sectors per track", [](State& s) { s.secpertrk.at(-1); }, FailureKind::TrackBeyondTables, -1},
      {"ID pointers", [](State& s) { s.idamptr.at(31); }, FailureKind::IdBeyondTable, 31},
      {"extents", [](State& s) { s.extents.at(21); }, FailureKind::ExtentsBeyondTable, 21},
      {"list", [](State& s) { s.List1.Text(3); }, FailureKind::ListIndex, 3},
      {"16 bits", [](State&) { Checked16(40000); }, FailureKind::Overflow16, 40000},
      {"32 bits", [](State&) { Checked32(-3000000000LL); }, FailureKind::Overflow32, -3000000000LL},
      {"an old raise", [](State&) { Fail("something else"); }, FailureKind::Other, 0},
  };
  for (const Raised& c : cases) {
    State s;
    // The sizes must stay small enough that offset 20 in diskbuf and offset 9 in filebuf lie
    // outside; otherwise those rows raise nothing.
    s.diskbuf.Replace(10);
    s.filebuf.Replace(4);
    try {
      c.raise(s);
      // Reached only if the raise returns normally. It is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << c.name << ": nothing raised";
    } catch (const RunTimeFailure& f) {
      EXPECT_EQ(f.kind(), c.kind) << c.name << ": " << f.what();
      EXPECT_EQ(f.number(), c.number) << c.name;
    }
  }
  // A copy keeps them (the analysis holds a failure and raises it again).
  const RunTimeFailure copied = RunTimeFailure(FailureKind::NoDataMark, "x", 7);
  EXPECT_EQ(copied.kind(), FailureKind::NoDataMark);
  EXPECT_EQ(copied.number(), 7);
}

// One failure with the state it is worded from. The number reaches only the analysis, since
// CopyFailureReason takes just the kind and the detail.
struct Worded {
  FailureKind kind;
  long long number;
  int fileend;
  int dmkflag;
  const char* reason;  // the analysis's, then the copy's ("" = the detail as it is)
  const char* copyReason;
};

TEST(FailureReasons, PlainWordsFollowTheKindWhateverTheText) {
  const std::string detail = "a text worded some other way";
  // Rows sharing a kind show what else picks the words. ReadPastImage reads as "too short for any
  // header" with fileend 12 but "cut short" with 4096, while ReadBeforeImage is "cut short" even
  // at 12. For TrackBeyondTables, dmkflag 1 gives "sector ID" and 0 gives "sector header".
  const std::vector<Worded> cases = {
      {FailureKind::ReadPastImage, 17, 12, 0, "not a disk image: too short for any header",
       "the entry's data lies beyond the end of the image"},
      {FailureKind::ReadPastImage, 9000, 4096, 0,
       "the image is cut short: the disk needs bytes beyond its 4096 bytes",
       "the entry's data lies beyond the end of the image"},
      {FailureKind::ReadBeforeImage, -1, 12, 0, "the image is cut short: the disk needs bytes beyond its 12 bytes",
       "the entry's data lies beyond the end of the image"},
      {FailureKind::TrackBeyondTables, 254, 8000, 1, "track 254 in a sector ID is beyond the 81 this program reads",
       ""},
      {FailureKind::TrackBeyondTables, 90, 8000, 0, "track 90 in a sector header is beyond the 81 this program reads",
       ""},
      {FailureKind::TooManyTracks, 96, 8000, 1, "the DMK image holds 96 tracks, more than the 81 this program reads",
       ""},
      {FailureKind::Overflow16, 40000, 8000, 0, "the disk counts more sectors than this program can number (40000)",
       "an extent reaches beyond the sectors this program can number"},
      {FailureKind::Overflow32, 3000000000LL, 8000, 0,
       "the disk counts more sectors than this program can number (3000000000)", ""},
      {FailureKind::ExtentsBeyondTable, 21, 8000, 0, "",
       "the entry lists more than the 10 extents this program follows"},
      {FailureKind::ReadPastGathered, 5000, 8000, 0, "", "the extents hold more data than the image itself"},
      {FailureKind::SectorUnreadable, 17, 8000, 0, "", ""},
      {FailureKind::NoDataMark, 40, 8000, 0, "", ""},
      {FailureKind::Other, 0, 8000, 0, "", ""},
  };
  for (const Worded& c : cases) {
    State s;
    s.fileend = c.fileend;
    s.dmkflag = static_cast<int16>(c.dmkflag);
    // Tests the first character, so an empty reason selects the detail; a row must use "" and not
    // a null pointer.
    const std::string analysis = *c.reason ? c.reason : detail;
    const std::string copy = *c.copyReason ? c.copyReason : detail;
    EXPECT_EQ(AnalysisFailureReason(s, c.kind, c.number, detail), analysis) << static_cast<int>(c.kind);
    EXPECT_EQ(CopyFailureReason(c.kind, detail), copy) << static_cast<int>(c.kind);
  }
}

TEST(FailureReasons, AnOpenThatEndedSilentlySaysWhyFromItsFailure) {
  State s;
  // Offset 17 lies beyond these 5 bytes, which leads to the header wording below.
  s.fileend = 5;
  OpenResult r;
  r.outcome = OpenOutcome::SilentEnd;
  r.error = "read past the end of diskbuf at offset 17";
  r.failureKind = FailureKind::ReadPastImage;
  EXPECT_EQ(OpenReason(s, "", r, {}), "not a disk image: too short for any header");
  EXPECT_EQ(OpenVerdict(r, 0), "not listed");
  // Other has no words of its own, so the reason falls back to the error text.
  r.failureKind = FailureKind::Other;
  EXPECT_EQ(OpenReason(s, "", r, {}), r.error);
  // The kind is still Other here, so with the text gone as well only the fixed last resort is
  // left.
  r.error.clear();
  EXPECT_EQ(OpenReason(s, "", r, {}), "no reason given");
}

}  // namespace
}  // namespace vorlip
