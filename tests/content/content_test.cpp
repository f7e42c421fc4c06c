/*
 * Checks the readers that turn a disk file's bytes into something legible: the guess of a file's
 * kind, the BASIC listing, the load module map, the text reader, the hex dump, the escaping, and
 * the form that picks among them. Small builders at the top join byte strings into whole files,
 * and the tests run tables of such files against expected results. Sizes and offsets in the tables
 * are worked out by hand from the builders' record layouts, so a change to a builder moves them.
 * Many cases turn on 256-byte sectors, since what may follow a file's end depends on whether it
 * lies in the last one.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "testkit/content_files.h"

namespace vorlip {
namespace {

using namespace std::literals;
using namespace vorlip::testing;

// A plain literal becomes a view that stops at its first 00, so bytes holding 00 must come with
// the s suffix, or have the zeros added with Bytes{0} or Repeat.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The left side is taken by value, so a chain of + grows a copy and leaves shared pieces such as
// `body` or `two` as they were.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The layout the tests count on: FF, then per line two link bytes, the number low byte first, the
// line's bytes and a 00, and at the end 00 00. A program of one line with one token is thus 1 + 6
// + 2 = 9 bytes.
Bytes Program(const std::vector<ProgramLine>& lines) { return TokenisedProgram(lines); }
// The length byte is given apart from the data so that a case can make the two disagree, as the
// header that claims 9 bytes and holds 2.
Bytes Record(std::uint8_t type, std::uint8_t length, const Bytes& data) { return ModuleRecord(type, length, data); }
// The length byte counts the two address bytes as well as the data, modulo 256: 04 goes with 2
// data bytes, 00 with 254, 02 with 256. The caller must keep the two in step unless the record is
// meant to be broken. The whole record is 4 bytes longer than its data.
Bytes Block(std::uint8_t length, unsigned address, std::size_t dataBytes) {
  return LoadBlockRecord(length, address, dataBytes);
}
// Four bytes long, which the expected `end` values of the module tests include.
Bytes Transfer(unsigned entry) { return TransferRecord(entry); }

Bytes Repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }

// Bytes from 80 up fail whether char is signed or not: as negative values they are below 20, as
// positive ones above 7E.
bool IsPrintableAscii(const std::string& s, bool lineEnds) {
  for (const char c : s)
    if (!((c >= 0x20 && c <= 0x7E) || (lineEnds && c == '\n'))) return false;
  return true;
}

// ---- Kinds ----------------------------------------------------------------

// A directory file as the DOS keeps it: the allocation sector (FF for the
// full tracks, FC for the free ones, the disk's name and date, an
// auto-command field ending in 00 bytes), the index sector of name hashes,
// then entry sectors.
Bytes DirectoryFile() {
  // The leading FF makes this look like a program. Read as one, its first line would run to the 00
  // at E1, and the zeros at E2 and E3 would be the end mark, so the program would end at byte 228
  // of 1536, long before the last sector. That is why the kind test expects Binary.
  Bytes allocation(256, 0xFF);
  // Entries 2 to 39 only; 0, 1 and those from 40 up keep their FF.
  for (int t = 2; t < 40; ++t) allocation[static_cast<std::size_t>(t)] = 0xFC;
  const std::string name = "DATADISK01/02/87";
  // The name is 16 characters, so it fills D0 to DF exactly and the 0D comes right after it.
  std::copy(name.begin(), name.end(), allocation.begin() + 0xD0);
  allocation[0xE0] = 0x0D;
  std::fill(allocation.begin() + 0xE1, allocation.end(), 0);
  Bytes hashes(256, 0);
  hashes[0] = 0xA2, hashes[1] = 0xC4, hashes[32] = 0x51;
  return allocation + hashes + Repeat(0, 4 * 256);
}

// Lines ended by 8D and CR, each sector's tail filled with 00.
Bytes SectorText() {
  // The resizes go to absolute sizes, so the second text starts at 256 and the third at 512. The
  // last line end is at 519, which makes the text's end 520, the value the text reader test
  // expects; the 1A and 100 zeros after it bring the file to 621 bytes.
  Bytes text = B("ONCE UPON A TIME\x8DTHERE WAS\r\n");
  text.resize(256, 0);
  text = text + B("A DISK.\x8D");
  text.resize(512, 0);
  return text + B("THE END\x8D\x1A") + Repeat(0, 100);
}

// The padding cases depend on where the sectors fall. HI, 100 zeros and 300 letters have text
// after 00 within the first sector, so the file is Binary; HI, 300 zeros and MORE fill the first
// sector's tail and go on in the last, so it stays Text. A 9-byte program with 240 bytes after it
// ends in its only sector and is Basic; with 300 the last sector starts at 256, past the program's
// end, and it is Binary.
TEST(FileKindOfBytes, FollowsTheFirstByteAndTheTextsBytes) {
  struct Case {
    const char* what;
    Bytes bytes;
    FileKind kind;
  } cases[] = {
      {"nothing", {}, FileKind::Empty},
      {"a program", Program({{10, B("\xB2")}}), FileKind::Basic},
      {"FF alone", {0xFF}, FileKind::Basic},
      {"a load block first", Block(0x04, 0x5200, 2) + Transfer(0x5200), FileKind::LoadModule},
      {"a header first", Record(0x05, 1, B("A")), FileKind::LoadModule},
      {"text with CR", B("HELLO\rWORLD\r"), FileKind::Text},
      {"text with CR LF and a tab", B("A\tB\r\nC\r\n"), FileKind::Text},
      {"text, 1A and zero padding", B("HI\r\x1A") + Repeat(0, 200), FileKind::Text},
      {"text, 00 and leftovers of its last sector", B("HI\r") + Bytes{0} + Repeat(0xE5, 40), FileKind::Text},
      {"a graphics byte in the text", B("HI\x80\r"), FileKind::Binary},
      {"00 before text later in a sector not the last", B("HI") + Repeat(0, 100) + Repeat('A', 300), FileKind::Binary},
      {"a sector's tail of 00, then a last sector that starts with 00", B("HI") + Repeat(0, 300) + B("MORE"),
       FileKind::Text},
      {"padding only", Repeat(0, 512), FileKind::Binary},
      {"machine code", {0xC3, 0x00, 0x52}, FileKind::Binary},
      {"a directory file", DirectoryFile(), FileKind::Binary},
      {"a program whose line numbers fall", Program({{20, B("\xB2")}, {10, B("\x80")}}), FileKind::Binary},
      {"a program whose numbers repeat", Program({{10, B("\xB2")}, {10, B("\x80")}}), FileKind::Binary},
      {"a line longer than 255 bytes", Program({{10, Repeat('A', 256)}}), FileKind::Binary},
      {"a program cut off in its line", Bytes{0xFF, 0x10, 0x6A, 10, 0, 0xB2}, FileKind::Basic},
      {"a program that ends in its last sector", Program({{10, B("\xB2")}}) + Repeat(0xE5, 240), FileKind::Basic},
      {"a program that ends before its last sector", Program({{10, B("\xB2")}}) + Repeat(0xE5, 300),
       FileKind::Binary},
      {"text with 8D line ends and sector tails of 00", SectorText(), FileKind::Text},
      {"8D inside a word", B("HI\x8DTHERE"), FileKind::Text},
      {"another byte with its top bit set", B("HI\x8ETHERE"), FileKind::Binary},
      {"a sector's tail of 1A before more text", B("HI\x1A") + Repeat(0, 300) + B("MORE"), FileKind::Binary},
  };
  // The label is printed on failure, as all rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(KindOfBytes(c.bytes), c.kind) << c.what;
  EXPECT_STREQ(KindName(FileKind::LoadModule), "load-module");
  EXPECT_STREQ(KindName(FileKind::Basic), "basic");
}

// Every byte value at every place of a long line of text: the text stays
// text exactly when the byte is one of a text's own.
TEST(FileKindOfBytes, EveryByteAnywhereInALongLine) {
  // The counter is wider than a byte, since a uint8_t would wrap from 255 to 0 and the loop would
  // not end.
  for (unsigned value = 0; value < 256; ++value) {
    const auto c = static_cast<std::uint8_t>(value);
    if (c == 0x00 || c == 0x1A) continue;  // padding: rules of its own
    const bool text = (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t' || c == 0x8D;
    // Place 0 is left out because the first byte has rules of its own: FF there may begin a
    // program and 01 or 05 a load module. Stopping before 80 leaves the CR at 96 in place.
    for (std::size_t at = 1; at < 80; ++at) {
      Bytes line = Repeat('A', 96) + B("\r");
      line[at] = c;
      EXPECT_EQ(KindOfBytes(line), text ? FileKind::Text : FileKind::Binary) << "byte " << value << " at " << at;
    }
  }
}

// Whenever the first sectors of a longer file decide its kind, the whole
// file has that kind.
TEST(FileKindOfBytes, TheStartDecidesOnlyWhatTheWholeFileSays) {
  // Two lines with different ends, used twice in a file that starts with a space.
  const Bytes text = B("LINE ONE\rLINE TWO\r\n");
  const Bytes files[] = {
      Repeat('A', 300) + B("\r\x1A") + Repeat(0, 100),
      Repeat('A', 100) + Bytes{0x1A} + Repeat(0, 400),
      Repeat('A', 100) + Bytes{0x00} + Repeat('B', 400),
      Repeat('A', 200) + Bytes{0x00, 0x1A, 0x00} + Repeat(0xE5, 200) + Bytes{0x00} + Repeat(0xE5, 40),
      Repeat('A', 256) + Bytes{0x80} + Repeat('A', 100),
      Repeat('A', 255) + Bytes{0x80} + Repeat('A', 100),
      Bytes{0x00} + Repeat('A', 600),
      Program({{10, B("\xB2")}}) + Repeat(0, 600),
      Bytes{0x05, 0x01, 'X'} + Repeat(0, 600),
      Bytes{0x20} + text + text + Repeat(0, 700),
      DirectoryFile(),
      SectorText(),
      Program({{10, Repeat('A', 200)}, {20, Repeat('B', 200)}, {30, Repeat('C', 200)}}) + Repeat(0, 100),
      Program({{10, Repeat('A', 200)}, {5, Repeat('B', 200)}}) + Repeat(0, 300),
      Repeat('A', 256) + Repeat(0, 256) + Bytes{'B', 0x00, 'C'} + Repeat(0, 300),
  };
  for (const Bytes& file : files) {
    const FileKind whole = KindOfBytes(file);
    // Start of the sector holding the last byte: 402 bytes give 401 / 256 * 256 = 256, and 512
    // bytes also give 256, not 512. An empty file would wrap the subtraction, so none may be
    // listed.
    const std::size_t lastSector = (file.size() - 1) / 256 * 256;
    // The prefixes stop where the last sector begins, since leftovers are allowed there that would
    // spoil an earlier sector; a prefix reaching into it could not know which rule applies.
    for (std::size_t n = 0; n <= lastSector; ++n) {
      // No answer is acceptable for a prefix; only an answer that the whole file contradicts
      // fails.
      if (const std::optional<FileKind> kind = KindOfStart(FileBytes(file).first(n))) {
        EXPECT_EQ(*kind, whole) << "first " << n << " of " << file.size() << " bytes";
      }
    }
  }
  // The loop above would also pass if nothing were ever decided, so these two pin both sides: a
  // full sector of letters stays open, while a control byte settles Binary after 11 bytes.
  EXPECT_EQ(KindOfStart(Repeat('A', 256)), std::nullopt);
  EXPECT_EQ(KindOfStart(Repeat('A', 10) + Bytes{0x01}), FileKind::Binary);
}

// ---- BASIC ----------------------------------------------------------------

TEST(BasicListing, SpellsEveryKeywordByte) {
  // The order is the data: the first word belongs to byte 80, the next to 81, and so on, so a word
  // left out or added shifts all that follow.
  const std::string keywords =
      "END FOR RESET SET CLS CMD RANDOM NEXT DATA INPUT DIM READ LET GOTO RUN IF RESTORE GOSUB RETURN REM "
      "STOP ELSE TRON TROFF DEFSTR DEFINT DEFSNG DEFDBL LINE EDIT ERROR RESUME OUT ON OPEN FIELD GET PUT "
      "CLOSE LOAD MERGE NAME KILL LSET RSET SAVE SYSTEM LPRINT DEF POKE PRINT CONT LIST LLIST DELETE AUTO "
      "CLEAR CLOAD CSAVE NEW TAB( TO FN USING VARPTR USR ERL ERR STRING$ INSTR POINT TIME$ MEM INKEY$ "
      "THEN NOT STEP + - * / [ AND OR > = < SGN INT ABS FRE INP POS SQR RND LOG EXP COS SIN TAN ATN PEEK "
      "CVI CVS CVD EOF LOC LOF MKI$ MKS$ MKD$ CINT CSNG CDBL FIX LEN STR$ VAL ASC CHR$ LEFT$ RIGHT$ MID$";
  std::istringstream words(keywords);
  unsigned byte = 0x80;
  for (std::string word; words >> word; ++byte) {
    // The digit after the keyword shows that the listing puts no space of its own between them: 80
    // and '1' give END1.
    const BasicProgram p = ListBasic(Program({{1, {static_cast<std::uint8_t>(byte), '1'}}}));
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0].text, word + "1") << "byte " << std::hex << byte;
  }
  // 123 words counted up from 80 end at FB; any other value means the table itself lost or gained
  // a word.
  EXPECT_EQ(byte, 0xFBu);
  // Past the keywords the bytes are characters.
  EXPECT_EQ(ListingText(ListBasic(Program({{1, {0xFB, 0xFC, 0xFF}}}))), "1 \\xFB\\xFC\\xFF\n");
}

// The stored forms list shorter than they are: the colon before ELSE is dropped, and colon, REM
// and FB together give one apostrophe. Inside strings, remarks and DATA a high byte is a
// character, so 80 lists as \x80 and not END; a colon within quotes does not end DATA. Literals
// are split where a hex digit follows an escape, because the escape would otherwise swallow it.
TEST(BasicListing, ReadsSequencesStringsRemarksAndData) {
  struct Case {
    const char* what;
    Bytes line;
    const char* listed;  // as ListingText writes it, after "10 "
  } cases[] = {
      {"colon ELSE", B("\x8F" "A\xCA" "20:\x95" "30"), "IFATHEN20ELSE30"},
      {"ELSE alone", B("\x95"), "ELSE"},
      {"colon REM apostrophe", B("\xB2:\x93\xFB" " HI \x80"), "PRINT' HI \\x80"},
      {"apostrophe at the start", B(":\x93\xFB" "\xB2"), "'\\xB2"},
      {"colon REM without the apostrophe", B(":\x93" " X\x80"), ":REM X\\x80"},
      {"apostrophe byte alone", B("\xFB"), "\\xFB"},
      {"keyword inside a string", B("\xB2\"\x80:\x95\"\x80"), "PRINT\"\\x80:\\x95\"END"},
      {"string open to the line's end", B("\xB2\"A\x80"), "PRINT\"A\\x80"},
      {"keyword after REM", B("\x93" " \x81\"\x82"), "REM \\x81\"\\x82"},
      {"DATA to the next colon", B("\x88" "1,\x80,\"A:\x81\":\xB2" "2"), "DATA1,\\x80,\"A:\\x81\":PRINT2"},
      {"DATA then ELSE", B("\x88" "1:\x95" "2"), "DATA1ELSE2"},
      {"DATA to the line's end", B("\x88\x80"), "DATA\\x80"},
      {"a backslash", B("\xB2\"\\\""), "PRINT\"\\\\\""},
      {"empty line", {}, ""},
  };
  for (const Case& c : cases) {
    const BasicProgram p = ListBasic(Program({{10, c.line}, {20, B("\x80")}}));
    EXPECT_EQ(ListingText(p), std::string("10 ") + c.listed + "\n20 END\n") << c.what;
    EXPECT_EQ(p.error, "") << c.what;
  }
}

TEST(BasicListing, ReadsTheProgramsStructure) {
  // 1 + 7 + 6 + 2 = 16 bytes. Its first 6 end just after the PRINT token and its first 4 between
  // the two bytes of the number 10, which is what the cut cases use. 65535 is the highest number
  // two bytes can hold.
  const Bytes two = Program({{10, B("\xB2" "1")}, {65535, B("\x80")}});
  struct Case {
    const char* what;
    Bytes bytes;
    const char* listing;
    // The offset just past the end mark, without any padding; empty when the mark is missing or
    // incomplete.
    std::optional<std::size_t> end;
    const char* error;  // words of the reason, "" for none
  } cases[] = {
      {"two lines", two, "10 PRINT1\n65535 END\n", two.size(), ""},
      {"padding after the end", two + Repeat(0, 20), "10 PRINT1\n65535 END\n", two.size(), ""},
      {"empty program", {0xFF, 0x00, 0x00}, "", 3, ""},
      {"FF alone", {0xFF}, "", std::nullopt, "without its end mark"},
      {"cut before the end mark", Bytes(two.begin(), two.end() - 1), "10 PRINT1\n65535 END\n", std::nullopt,
       "without its end mark"},
      {"cut inside a line", Bytes(two.begin(), two.begin() + 6), "10 PRINT\n", std::nullopt, "inside line 10"},
      {"cut inside a line's number", Bytes(two.begin(), two.begin() + 4), "", std::nullopt,
       "inside a line's number"},
      {"not a program", B("HELLO"), "", std::nullopt, "does not start with the byte FF"},
  };
  for (const Case& c : cases) {
    const BasicProgram p = ListBasic(c.bytes);
    EXPECT_EQ(ListingText(p), c.listing) << c.what;
    EXPECT_EQ(p.end, c.end) << c.what;
    // An empty text asks for no error at all; otherwise the given words need only occur somewhere
    // in the reason.
    if (*c.error)
      EXPECT_NE(p.error.find(c.error), std::string::npos) << c.what << ": " << p.error;
    else
      EXPECT_EQ(p.error, "") << c.what;
  }
}

// ---- Load modules -----------------------------------------------------------

TEST(LoadModuleReader, ReadsBlocksOfEveryLengthByte) {
  // 00, 01 and 02 stand for 256, 257 and 258, because a block has at least its two address bytes;
  // taking those off gives 254, 255 and 256 data bytes. FF gives 255 - 2 = 253.
  struct Case {
    std::uint8_t lengthByte;
    std::size_t dataBytes;
  } cases[] = {{0x00, 254}, {0x01, 255}, {0x02, 256}, {0x03, 1}, {0xFF, 253}};
  for (const Case& c : cases) {
    // The second block and the transfer record check the step as well as the length: a count off
    // by one would start the next record on a wrong byte.
    const Bytes file = Block(c.lengthByte, 0x5200, c.dataBytes) + Block(0x03, 0x7000, 1) + Transfer(0x5210);
    const LoadModule m = ReadLoadModule(file);
    ASSERT_EQ(m.blocks.size(), 2u) << int(c.lengthByte) << ": " << m.error;
    EXPECT_EQ(m.blocks[0].address, 0x5200u);
    EXPECT_EQ(m.blocks[0].length, c.dataBytes);
    // The data begins after the type byte, the length byte and two address bytes.
    EXPECT_EQ(m.blocks[0].offset, 4u);
    EXPECT_EQ(m.blocks[1].address, 0x7000u);
    EXPECT_EQ(m.entry, 0x5210u);
    EXPECT_EQ(m.end, file.size());
    EXPECT_EQ(m.error, "");
  }
}

TEST(LoadModuleReader, ReadsHeadersEndsAndBrokenModules) {
  // Two records of 258 bytes, hence the offset 516 in the errors. The second address is 5200 + FE,
  // so the blocks adjoin.
  const Bytes body = Block(0x00, 0x5200, 254) + Block(0x00, 0x52FE, 254);
  std::string longName(256, 'N');
  // The ends add up from the records: with the header 8 + 516 + 4 = 528, with the long name 258 +
  // 4 = 262, with the skipped records 5 + 516 + 2 + 4 = 527. A length of 0 means 256 bytes in a
  // header, but no bytes in the record of type 00 skipped here.
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<std::string> name;
    std::size_t blocks;
    std::optional<unsigned> entry;
    std::optional<std::size_t> end;
    const char* error;
  } cases[] = {
      {"a header", Record(0x05, 6, B("PROG01")) + body + Transfer(0x5200), "PROG01", 2, 0x5200, 528, ""},
      {"a header of length 0", Record(0x05, 0, B(longName)) + Transfer(0x5200), longName, 0, 0x5200, 262, ""},
      {"junk after the transfer", body + Transfer(0x5200) + B("\xFFjunk") + Repeat(0xE5, 100), std::nullopt, 2,
       0x5200, 520, ""},
      {"other records skipped", Record(0x1F, 3, B("abc")) + body + Record(0x00, 0, {}) + Transfer(0x6000),
       std::nullopt, 2, 0x6000, 527, ""},
      {"no transfer record", body, std::nullopt, 2, std::nullopt, std::nullopt, "no transfer record"},
      {"a record past the end", body + Block(0x00, 0x53FC, 100), std::nullopt, 2, std::nullopt, std::nullopt,
       "record at offset 516 runs past the end"},
      {"a header past the end", Record(0x05, 9, B("AB")), std::nullopt, 0, std::nullopt, std::nullopt,
       "runs past the end"},
      {"a type byte alone", {0x01}, std::nullopt, 0, std::nullopt, std::nullopt, "runs past the end"},
      {"not a record type", body + B("\x20\x02"), std::nullopt, 2, std::nullopt, std::nullopt,
       "byte 20 at offset 516 is not a record type"},
      {"a short transfer record", body + Record(0x02, 1, {0x00}), std::nullopt, 2, std::nullopt, std::nullopt,
       "too short"},
  };
  // Broken modules are checked in full too: what was read before the fault, such as the two blocks
  // of `body`, is kept beside the error.
  for (const Case& c : cases) {
    const LoadModule m = ReadLoadModule(c.bytes);
    EXPECT_EQ(m.name, c.name) << c.what;
    EXPECT_EQ(m.blocks.size(), c.blocks) << c.what;
    EXPECT_EQ(m.entry, c.entry) << c.what;
    EXPECT_EQ(m.end, c.end) << c.what;
    if (*c.error)
      EXPECT_NE(m.error.find(c.error), std::string::npos) << c.what << ": " << m.error;
    else
      EXPECT_EQ(m.error, "") << c.what;
  }
}

TEST(LoadModuleReader, MapsAdjoiningBlocksAsOneRange) {
  // 6 + 516 + 5 + 4 = 531 bytes before the 10 of padding. The first two blocks hold 508 bytes, so
  // their joined range ends at 5200 + 1FC - 1 = 53FB.
  const Bytes file = Record(0x05, 4, B("A\\\x01Z")) + Block(0x00, 0x5200, 254) + Block(0x00, 0x52FE, 254) +
                     Block(0x03, 0x8000, 1) + Transfer(0x5200) + Repeat(0, 10);
  EXPECT_EQ(LoadMapText(ReadLoadModule(file), file.size()),
            "name   A\\\\\\x01Z\n"
            "load   5200-53FB  508 bytes in 2 records\n"
            "load   8000-8000  1 byte\n"
            "entry  5200\n"
            "end    531 of 541 bytes\n");
  // Without a transfer record the map still lists the block and gives none for both entry and end.
  EXPECT_EQ(LoadMapText(ReadLoadModule(Block(0x04, 0x5200, 2)), 6),
            "load   5200-5201  2 bytes\nentry  none\nend    none of 6 bytes\n");
}

// ---- Text -------------------------------------------------------------------

TEST(TextReader, TurnsLineEndsAndFindsTheEnd) {
  // `end` counts bytes of the file, not of the converted text: A CR LF B CR LF becomes 4
  // characters but ends at 6. An ending 1A or 00 is not counted. A 00 with text after it in the
  // same sector stays in the text, while zeros that fill an earlier sector's tail are dropped.
  struct Case {
    const char* what;
    Bytes bytes;
    std::string text;
    std::size_t end;
  } cases[] = {
      {"CR", B("A\rB\r"), "A\nB\n", 4},
      {"CR LF", B("A\r\nB\r\n"), "A\nB\n", 6},
      {"LF and a lone CR before CR LF", B("A\nB\r\r\nC"), "A\nB\n\nC", 7},
      {"1A", B("A\r\x1A"), "A\n", 2},
      {"1A then leftovers of the last sector", B("A\r\x1A" "OLD TEXT\r"), "A\n", 2},
      {"00 then leftovers of the last sector", B("A\r") + Bytes{0} + Repeat('x', 40), "A\n", 2},
      {"zero padding over sectors", B("A\r") + Repeat(0, 300), "A\n", 2},
      {"1A then zero padding", B("A\r\x1A") + Repeat(0, 300), "A\n", 2},
      {"00 in an earlier sector, text after", B("A") + Bytes{0} + Repeat(' ', 300) + B("B"),
       "A\0"s + std::string(300, ' ') + "B", 303},
      {"no end byte", B("ABC"), "ABC", 3},
      {"nothing", {}, "", 0},
      {"8D line ends and sector tails of 00", SectorText(), "ONCE UPON A TIME\nTHERE WAS\nA DISK.\nTHE END\n", 520},
      {"00 inside a sector, text after in it", B("A") + Bytes{0, 0} + B("B") + Repeat('C', 300), "A\0\0B"s + std::string(300, 'C'),
       304},
  };
  for (const Case& c : cases) {
    const TextContent t = ReadText(c.bytes);
    EXPECT_EQ(t.text, c.text) << c.what;
    EXPECT_EQ(t.end, c.end) << c.what;
  }
}

// ---- Hex and escapes --------------------------------------------------------

TEST(HexDump, HasTheLayoutOfHexdumpC) {
  // 11 + 26 = 37 bytes, so the closing offset is 25. The s suffix keeps the 00 inside the literal.
  EXPECT_EQ(HexDump(B("Hello\n\x00\x01\x7F\x80\xFF" "abcdefghijklmnopqrstuvwxyz"s)),
            "00000000  48 65 6c 6c 6f 0a 00 01  7f 80 ff 61 62 63 64 65  |Hello......abcde|\n"
            "00000010  66 67 68 69 6a 6b 6c 6d  6e 6f 70 71 72 73 74 75  |fghijklmnopqrstu|\n"
            "00000020  76 77 78 79 7a                                    |vwxyz|\n"
            "00000025\n");
  // A short line is padded to full width so that the character column stays in place.
  EXPECT_EQ(HexDump(B("abcdefgh")),
            "00000000  61 62 63 64 65 66 67 68                           |abcdefgh|\n"
            "00000008\n");
  // Repeated lines, ending on a repeat and going on after one.
  EXPECT_EQ(HexDump(Repeat(0, 64)),
            "00000000  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |................|\n"
            "*\n"
            "00000040\n");
  // The first of three equal lines is shown and the other two become one star; the next line's
  // offset, 30, tells how many were left out.
  EXPECT_EQ(HexDump(Repeat('0', 48) + B("0123")),
            "00000000  30 30 30 30 30 30 30 30  30 30 30 30 30 30 30 30  |0000000000000000|\n"
            "*\n"
            "00000030  30 31 32 33                                       |0123|\n"
            "00000034\n");
  // No bytes give no output, not even the closing offset.
  EXPECT_EQ(HexDump({}), "");
}

// The backslash is doubled so that the four characters \x41 in a file cannot be mistaken for an
// escaped byte. With `lineEnds` set only LF is kept; CR and tab are escaped either way.
TEST(Escaped, KeepsEveryByteAsValidUtf8) {
  struct Case {
    std::string bytes;
    bool lineEnds;
    const char* escaped;
  } cases[] = {
      {"PRINT \"HI\"", false, "PRINT \"HI\""},
      {"a\\b", false, "a\\\\b"},
      {std::string("\x00\x1F\x7F\x80\xFF", 5), false, "\\x00\\x1F\\x7F\\x80\\xFF"},
      {"a\nb\r\t", false, "a\\x0Ab\\x0D\\x09"},
      {"a\nb\r\t", true, "a\nb\\x0D\\x09"},
      {"\\x41", false, "\\\\x41"},
  };
  for (const Case& c : cases) EXPECT_EQ(Escaped(c.bytes, c.lineEnds), c.escaped) << c.escaped;
}

// ---- The readable form ------------------------------------------------------

TEST(ReadableForm, ChoosesTheFormByKindOrAsAsked) {
  // The program lists as one line, and the module is 6 + 4 = 10 bytes, as its map says.
  const Bytes program = Program({{10, B("\xB2\"HI\"")}});
  const Bytes module = Block(0x04, 0x5200, 2) + Transfer(0x5200);
  struct Case {
    const char* what;
    Bytes bytes;
    // Only Auto lets the kind decide; any other form is used as asked, even where it does not fit,
    // and the misfit is then told in the error beside whatever text could be made.
    ViewForm asked;
    ViewForm shown;
    std::string text;
    bool error;
  } cases[] = {
      {"program", program, ViewForm::Auto, ViewForm::Basic, "10 PRINT\"HI\"\n", false},
      {"module", module, ViewForm::Auto, ViewForm::Map,
       "load   5200-5201  2 bytes\nentry  5200\nend    10 of 10 bytes\n", false},
      {"text", B("A\\\rB\r\x1A\x00"s), ViewForm::Auto, ViewForm::Text, "A\\\\\nB\n", false},
      {"binary as text", B("\x01\r"), ViewForm::Text, ViewForm::Text, "\\x01\n", false},
      {"binary", {0xC3}, ViewForm::Auto, ViewForm::Hex, HexDump(Bytes{0xC3}), false},
      {"empty", {}, ViewForm::Auto, ViewForm::Hex, "", false},
      {"program as hex", program, ViewForm::Hex, ViewForm::Hex, HexDump(program), false},
      {"program as text", B("\xFF\r"), ViewForm::Text, ViewForm::Text, "\\xFF\n", false},
      {"text as BASIC", B("HI"), ViewForm::Basic, ViewForm::Basic, "", true},
      {"text as a map", B("HI"), ViewForm::Map, ViewForm::Map, "entry  none\nend    none of 2 bytes\n", true},
  };
  // The form is checked even when there is an error: a BASIC listing of plain text stays Basic
  // with empty text and does not fall back to another form.
  for (const Case& c : cases) {
    const Readable r = ReadableForm(c.bytes, c.asked);
    EXPECT_EQ(r.form, c.shown) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
    EXPECT_EQ(!r.error.empty(), c.error) << c.what << ": " << r.error;
  }
  EXPECT_EQ(ViewFormNamed("map"), ViewForm::Map);
  // Form names are matched with their case.
  EXPECT_EQ(ViewFormNamed("MAP"), std::nullopt);
  EXPECT_STREQ(ViewFormName(ViewForm::Basic), "basic");
}

// Every cut of a program and of a module reads what lies before the cut,
// and says why it stopped; no cut throws.
TEST(ReadableForm, EveryCutReadsWhatLiesBeforeItAndSaysWhy) {
  // Both files end exactly with their end mark or transfer record, with no padding, so that only
  // the full length can read without an error.
  const Bytes program = Program({{10, B("\xB2\"A\"")}, {20, B("\x88" "1,2")}, {30, B("\x80")}});
  const Bytes module = Record(0x05, 2, B("AB")) + Block(0x05, 0x5200, 3) + Block(0x03, 0x5203, 1) + Transfer(0x5200);
  // Starts at 0 and includes the full size: the empty cut must give a reason too, and the last one
  // must give none.
  for (std::size_t cut = 0; cut <= program.size(); ++cut) {
    const BasicProgram p = ListBasic(FileBytes(program).first(cut));
    EXPECT_EQ(p.end.has_value(), cut == program.size()) << cut;
    EXPECT_EQ(p.error.empty(), cut == program.size()) << cut;
    EXPECT_LE(p.lines.size(), 3u);
  }
  for (std::size_t cut = 0; cut <= module.size(); ++cut) {
    const LoadModule m = ReadLoadModule(FileBytes(module).first(cut));
    EXPECT_EQ(m.end.has_value(), cut == module.size()) << cut;
    EXPECT_EQ(m.error.empty(), cut == module.size()) << cut;
    const Readable r = ReadableForm(FileBytes(module).first(cut), ViewForm::Map);
    EXPECT_TRUE(IsPrintableAscii(r.text, true));
  }
  // Any bytes read in every form as printable ASCII and line ends.
  Bytes all;
  // The two prefixes used below steer these 256 bytes into the structured readers: FF starts a
  // program, and 01 00 a load block of 256 bytes, which they fill exactly, leaving no transfer
  // record.
  for (unsigned c = 0; c < 256; ++c) all.push_back(static_cast<std::uint8_t>(c));
  for (const ViewForm form : {ViewForm::Basic, ViewForm::Map, ViewForm::Text, ViewForm::Hex})
    for (const Bytes& bytes : {all, Bytes{0xFF} + all, Bytes{0x01, 0x00} + all})
      EXPECT_TRUE(IsPrintableAscii(ReadableForm(bytes, form).text, true)) << ViewFormName(form);
}

}  // namespace
}  // namespace vorlip
