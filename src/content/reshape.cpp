#include "content/reshape.h"

#include <algorithm>

#include "content/content.h"

namespace vorlip {

namespace {

// filebuf[0 .. fpb-1] becomes `bytes`; the buffer grows when they need more
// room, and stays at least as large for the next entry's gathering.
void WriteInstead(State& s, const std::string& bytes) {
  if (static_cast<wide>(bytes.size()) > s.filebuf.size()) s.filebuf.bytes().resize(bytes.size());
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), s.filebuf.range(0, static_cast<wide>(bytes.size())));
  s.fpb = static_cast<double>(bytes.size());
}

}  // namespace

FileKind KindOnDisk(const State& s, FileKind kind) {
  return s.cpm && (kind == FileKind::Basic || kind == FileKind::LoadModule) ? FileKind::Binary : kind;
}

ReshapedFile ReshapeGathered(State& s, std::optional<long long> size, const Reshaping& how) {
  const wide gathered = WholeNumber(s.fpb);
  const FileBytes whole(gathered > 0 ? s.filebuf.range(0, gathered) : nullptr, static_cast<std::size_t>(gathered));
  const FileBytes exact = whole.first(ExactLength(whole.size(), size));
  const FileKind kind = KindOnDisk(s, KindOfBytes(exact));
  // A program and a module are read to their own end, also past an
  // end-of-file byte that says less.
  if (kind == FileKind::Basic && (how.text || how.trim)) {
    const BasicProgram p = ListBasic(whole);
    if (!p.error.empty()) return {"", p.error};
    if (how.text) {
      WriteInstead(s, ListingText(p));
      return {"listing", ""};
    }
    s.fpb = static_cast<double>(*p.end);
    return {"trimmed", ""};
  }
  if (kind == FileKind::LoadModule && how.trim) {
    const LoadModule m = ReadLoadModule(whole);
    if (!m.error.empty()) return {"", m.error};
    s.fpb = static_cast<double>(*m.end);
    return {"trimmed", ""};
  }
  if (kind == FileKind::Text && how.text) {
    WriteInstead(s, Escaped(ReadText(exact).text, true));
    return {"text", ""};
  }
  return {"", ""};
}

}  // namespace vorlip
