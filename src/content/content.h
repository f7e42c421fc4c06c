#pragma once
// What a file's bytes hold and how they read: the kind of a file, decided
// from its bytes alone, and its readable forms (a tokenised BASIC program's
// listing, a load module's map, text, a hex dump).  Bytes in, structure
// out: knows nothing of images or directories.  Broken input gives what
// could be read and the reason it stopped; no input throws, crashes or
// hangs.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlip {

using FileBytes = std::span<const std::uint8_t>;

enum class FileKind {
  Empty,       // no bytes at all
  Basic,       // a tokenised BASIC program: byte 0 is FF and the line chain holds (kind.cpp)
  LoadModule,  // records, starting with a load block (01) or a header (05)
  Text,        // printable ASCII with CR, 8D, LF or TAB, sector tails of 00, up to the text's end
  Binary,      // anything else
};

// "empty", "basic", "load-module", "text", "binary".
const char* KindName(FileKind kind);

FileKind KindOfBytes(FileBytes bytes);

// The kind from the first bytes of a longer file, none of them in its last
// 256-byte sector, when they decide it (the same as KindOfBytes on the whole
// file); empty when only more bytes can tell (text so far, a BASIC line
// chain that holds over fewer than 512 bytes).
std::optional<FileKind> KindOfStart(FileBytes start);

// How many of `gathered` bytes a file's kind and forms are read from: the
// entry's exact `size` when it is known and says fewer, else all of them
// (a size of 0 says nothing of bytes the copy writes).
std::size_t ExactLength(std::size_t gathered, std::optional<long long> size);

// ---- Tokenised BASIC ------------------------------------------------------

struct BasicLine {
  unsigned number = 0;  // 0 to 65535
  std::string text;     // the line's bytes with its keywords spelled out; other bytes as they are
};

struct BasicProgram {
  std::vector<BasicLine> lines;    // a line cut off by the file's end is the last, as far as it goes
  std::optional<std::size_t> end;  // the offset just after the end mark, when the program has one
  std::string error;               // empty when the program reads to its end mark
};

BasicProgram ListBasic(FileBytes bytes);

// The listing: each line as its number, one blank and its text, escaped
// (see Escaped), ended by LF.
std::string ListingText(const BasicProgram& program);

// ---- Load modules ---------------------------------------------------------

struct LoadBlock {
  unsigned address = 0;    // where the block's data loads
  std::size_t length = 0;  // the data's bytes (the record's length less the address)
  std::size_t offset = 0;  // where the data starts in the file
};

struct LoadModule {
  std::optional<std::string> name;  // the header's bytes, when there is a header
  std::vector<LoadBlock> blocks;
  std::optional<unsigned> entry;   // the transfer record's address
  std::optional<std::size_t> end;  // the offset just after the transfer record
  std::string error;               // empty when the module reads to its transfer record
};

LoadModule ReadLoadModule(FileBytes bytes);

// The load map: the name, each run of adjoining blocks as its address
// range and length, the entry and where the module ends in the file's
// `size` bytes.  The name is escaped (see Escaped).
std::string LoadMapText(const LoadModule& module, std::size_t size);

// ---- Text -----------------------------------------------------------------

// Where a text ends: at the first 00 or 1A after which only padding
// follows (more 00 and 1A bytes, or the rest of the last 256-byte sector),
// else at the file's end.  A run of 00 that fills a sector's tail with more
// of the file after it is padding inside the text, not its end.
std::size_t TextEnd(FileBytes bytes);

struct TextContent {
  std::string text;     // up to the text's end, sector-tail padding dropped, CR LF, CR and 8D as LF; other bytes as they are
  std::size_t end = 0;  // the text's end in the file
};

TextContent ReadText(FileBytes bytes);

// ---- Any bytes ------------------------------------------------------------

// The layout of `hexdump -C`: 16 bytes a line, a line that repeats the one
// before it as "*", the size as the last line; nothing for no bytes.
std::string HexDump(FileBytes bytes);

// Bytes as valid UTF-8 without losing one: printable ASCII stays, a
// backslash becomes "\\" and every other byte "\xHH" (upper-case hex); LF
// stays a line end when `keepLineEnds`.
std::string Escaped(std::string_view bytes, bool keepLineEnds = false);

// ---- The readable form ----------------------------------------------------

enum class ViewForm { Auto, Basic, Map, Text, Hex };

// "auto", "basic", "map", "text", "hex"; none for any other word.
std::optional<ViewForm> ViewFormNamed(std::string_view word);
const char* ViewFormName(ViewForm form);

// The form that shows a file of `kind`: BASIC its listing, a load module its
// map, text as text, anything else as hex.
ViewForm FormForKind(FileKind kind);

struct Readable {
  ViewForm form = ViewForm::Hex;  // the form shown (never Auto)
  std::string text;               // valid UTF-8
  std::string error;              // why the structure could not be read to its end, if it could not
};

Readable ReadableForm(FileBytes bytes, ViewForm form = ViewForm::Auto);

}  // namespace vorlip
