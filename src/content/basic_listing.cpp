// The listing of a tokenised BASIC program: FF, then lines of a 2-byte
// next-line address (0000 ends the program), a 2-byte line number, the
// line's bytes and 00.
#include <array>
#include <string_view>

#include "content/byte_view.h"
#include "content/content.h"

namespace vorlip {
namespace {

// The keywords of bytes 80 to FA, in byte order.
constexpr std::array<std::string_view, 0xFB - 0x80> kKeywords = {
    "END",    "FOR",   "RESET",   "SET",    "CLS",    "CMD",     "RANDOM", "NEXT",   "DATA",  "INPUT",  "DIM",
    "READ",   "LET",   "GOTO",    "RUN",    "IF",     "RESTORE", "GOSUB",  "RETURN", "REM",   "STOP",   "ELSE",
    "TRON",   "TROFF", "DEFSTR",  "DEFINT", "DEFSNG", "DEFDBL",  "LINE",   "EDIT",   "ERROR", "RESUME", "OUT",
    "ON",     "OPEN",  "FIELD",   "GET",    "PUT",    "CLOSE",   "LOAD",   "MERGE",  "NAME",  "KILL",   "LSET",
    "RSET",   "SAVE",  "SYSTEM",  "LPRINT", "DEF",    "POKE",    "PRINT",  "CONT",   "LIST",  "LLIST",  "DELETE",
    "AUTO",   "CLEAR", "CLOAD",   "CSAVE",  "NEW",    "TAB(",    "TO",     "FN",     "USING", "VARPTR", "USR",
    "ERL",    "ERR",   "STRING$", "INSTR",  "POINT",  "TIME$",   "MEM",    "INKEY$", "THEN",  "NOT",    "STEP",
    "+",      "-",     "*",       "/",      "[",      "AND",     "OR",     ">",      "=",     "<",      "SGN",
    "INT",    "ABS",   "FRE",     "INP",    "POS",    "SQR",     "RND",    "LOG",    "EXP",   "COS",    "SIN",
    "TAN",    "ATN",   "PEEK",    "CVI",    "CVS",    "CVD",     "EOF",    "LOC",    "LOF",   "MKI$",   "MKS$",
    "MKD$",   "CINT",  "CSNG",    "CDBL",   "FIX",    "LEN",     "STR$",   "VAL",    "ASC",   "CHR$",   "LEFT$",
    "RIGHT$", "MID$",
};
// The array's size is fixed at 123, so a forgotten keyword would leave an empty last entry; this
// catches it.
static_assert(kKeywords.back() == "MID$");

constexpr std::uint8_t kData = 0x88;
constexpr std::uint8_t kRem = 0x93;
constexpr std::uint8_t kElse = 0x95;
constexpr std::uint8_t kRemark = 0xFB;  // the apostrophe, after ":" REM

// The upper bound is FB, so FB to FF are not looked up and in code are copied as they are.
bool IsKeyword(std::uint8_t c) { return c >= 0x80 && c < 0x80 + kKeywords.size(); }

// One line's bytes (without its 00) as listed.
std::string ListLine(const ByteView& b, wide start, wide stop) {
  // Keywords are spelled out in Code alone; the other modes copy bytes unchanged. Remark lasts to
  // the line's end, and Quote goes back to afterQuote.
  enum class Mode { Code, Quote, Remark, Data };
  std::string out;
  Mode mode = Mode::Code;
  Mode afterQuote = Mode::Code;
  // Past the line's end this gives -1, which equals no byte, so a ':' in last place is listed as
  // itself.
  auto next = [&](wide i, wide ahead) { return i + ahead < stop ? b.at(i + ahead) : -1; };
  for (wide i = start; i < stop; ++i) {
    const std::uint8_t c = b.at(i);
    if (mode == Mode::Remark) {
      out += static_cast<char>(c);
      continue;
    }
    if (mode == Mode::Quote) {
      out += static_cast<char>(c);
      if (c == '"') mode = afterQuote;
      continue;
    }
    // The bytes 88 41 3A B2 list as DATAA:PRINT: 41 is copied as data, 3A switches back to code,
    // and B2 is then a keyword.
    if (mode == Mode::Data && c != ':') {
      out += static_cast<char>(c);
      if (c == '"') {
        // A ':' inside quotes does not end the DATA, because the closing quote returns to Data and
        // not to Code.
        mode = Mode::Quote;
        afterQuote = Mode::Data;
      }
      continue;
    }
    // Code (a ':' ends DATA and is read as code).
    mode = Mode::Code;
    if (c == '"') {
      out += '"';
      mode = Mode::Quote;
      afterQuote = Mode::Code;
    } else if (c == ':' && next(i, 1) == kElse) {
      // The ':' stored before ELSE is left out of the listing.
      out += "ELSE";
      i += 1;
    } else if (c == ':' && next(i, 1) == kRem && next(i, 2) == kRemark) {
      // 3A 93 FB becomes one apostrophe; taken singly, the bytes would list as :REM and a raw FB.
      out += '\'';
      i += 2;
      mode = Mode::Remark;
    } else if (IsKeyword(c)) {
      out += kKeywords[c - 0x80];
      if (c == kRem) mode = Mode::Remark;
      if (c == kData) mode = Mode::Data;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void Read(const ByteView& b, BasicProgram& p) {
  if (b.size() == 0 || b.at(0) != 0xFF) {
    p.error = "the program does not start with the byte FF";
    return;
  }
  wide pos = 1;
  for (;;) {
    if (!b.Holds(pos, 2)) {
      p.error = "the program ends at offset " + std::to_string(b.size()) + " without its end mark";
      return;
    }
    if (b.Word(pos) == 0) {
      p.end = static_cast<std::size_t>(pos + 2);
      return;
    }
    // Asked only once the end mark is ruled out, since that may be the file's last two bytes with
    // no number after it.
    if (!b.Holds(pos, 4)) {
      p.error = "the program ends at offset " + std::to_string(b.size()) + " inside a line's number";
      return;
    }
    BasicLine line;
    line.number = b.Word(pos + 2);
    const wide start = pos + 4;
    wide stop = start;
    while (stop < b.size() && b.at(stop) != 0) ++stop;
    line.text = ListLine(b, start, stop);
    p.lines.push_back(std::move(line));
    // The cut-off line is already in the program, so its text is kept along with the error.
    if (stop == b.size()) {
      p.error = "the program ends at offset " + std::to_string(b.size()) + " inside line " +
                std::to_string(p.lines.back().number);
      return;
    }
    pos = stop + 1;
  }
}

}  // namespace

BasicProgram ListBasic(FileBytes bytes) {
  BasicProgram p;
  try {
    // Read fills p as it goes, so the lines finished before a failure are still returned.
    Read(ByteView(bytes), p);
  } catch (const RunTimeFailure& f) {
    p.end.reset();
    p.error = f.what();
  }
  return p;
}

std::string ListingText(const BasicProgram& program) {
  std::string out;
  for (const BasicLine& line : program.lines) {
    out += std::to_string(line.number);
    out += ' ';
    // An LF byte inside a line comes out as \x0A, so each program line stays one line of the
    // listing.
    out += Escaped(line.text);
    out += '\n';
  }
  return out;
}

}  // namespace vorlip
