// Fuzz target: the content readers on arbitrary bytes as a file's data.
// Every reader gives what it could read and why it stopped; a sanitizer
// report, a crash, a hang, a form that is not printable ASCII, or an
// answer outside the file is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "content/content.h"

using namespace vorlip;

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "FINDING: %s\n", what);
  std::abort();
}

bool PrintableLines(const std::string& text) {
  for (const char c : text)
    if (!((c >= 0x20 && c <= 0x7E) || c == '\n')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FileBytes bytes(data, size);

  const FileKind kind = KindOfBytes(bytes);
  if ((kind == FileKind::Empty) != (size == 0)) Finding("empty kind and size disagree");
  // The start of a longer file, short of its last sector, never contradicts it.
  if (size > 256) {
    const std::size_t start = (size - 1) / 256 * 256;
    if (const std::optional<FileKind> k = KindOfStart(bytes.first(start)); k && *k != kind)
      Finding("the start of the file gives another kind than the whole");
  }

  const BasicProgram program = ListBasic(bytes);
  if (program.end && *program.end > size) Finding("the program ends past the file");
  if (program.error.empty() != program.end.has_value()) Finding("a program without an end mark has no reason");
  if (program.lines.size() > size / 4 + 1) Finding("more lines than the bytes can hold");

  const LoadModule module = ReadLoadModule(bytes);
  for (const LoadBlock& block : module.blocks)
    if (block.offset > size || block.length > size - block.offset) Finding("a load block lies past the file");
  if (module.end && *module.end > size) Finding("the module ends past the file");
  if (module.error.empty() != module.end.has_value()) Finding("a module without a transfer record has no reason");

  const TextContent text = ReadText(bytes);
  if (text.end > size || text.text.size() > text.end) Finding("the text is longer than the file");

  for (const ViewForm form : {ViewForm::Auto, ViewForm::Basic, ViewForm::Map, ViewForm::Text, ViewForm::Hex}) {
    const Readable r = ReadableForm(bytes, form);
    if (r.form == ViewForm::Auto) Finding("the form shown is not named");
    if (!PrintableLines(r.text)) Finding("a readable form holds a byte that is not printable ASCII");
  }
  return 0;
}
