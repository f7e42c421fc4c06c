// A file's readable form, chosen by its kind or by the caller.
#include "content/content.h"

namespace vorlip {
namespace {

// Serves both directions, word to form and form to word, so a new form needs a single row here to
// be named and parsed.
constexpr struct {
  ViewForm form;
  const char* name;
} kForms[] = {
    {ViewForm::Auto, "auto"}, {ViewForm::Basic, "basic"}, {ViewForm::Map, "map"},
    {ViewForm::Text, "text"}, {ViewForm::Hex, "hex"},
};

}  // namespace

std::optional<ViewForm> ViewFormNamed(std::string_view word) {
  // The match is exact and case-sensitive: "hex" is found, "Hex" is not.
  for (const auto& f : kForms)
    if (word == f.name) return f.form;
  return std::nullopt;
}

const char* ViewFormName(ViewForm form) {
  for (const auto& f : kForms)
    if (form == f.form) return f.name;
  return "auto";
}

ViewForm FormForKind(FileKind kind) {
  switch (kind) {
    case FileKind::Basic: return ViewForm::Basic;
    case FileKind::LoadModule: return ViewForm::Map;
    case FileKind::Text: return ViewForm::Text;
    case FileKind::Empty:
    case FileKind::Binary: return ViewForm::Hex;
  }
  return ViewForm::Hex;
}

Readable ReadableForm(FileBytes bytes, ViewForm form) {
  Readable r;
  // FormForKind never gives Auto, so from here on r.form is the form really shown, and callers can
  // read it back.
  r.form = form == ViewForm::Auto ? FormForKind(KindOfBytes(bytes)) : form;
  switch (r.form) {
    case ViewForm::Basic: {
      const BasicProgram p = ListBasic(bytes);
      r.text = ListingText(p);
      r.error = p.error;
      break;
    }
    case ViewForm::Map: {
      const LoadModule m = ReadLoadModule(bytes);
      // Blocks read before a broken record stay in the module, so the map can hold text while the
      // error is set too.
      r.text = LoadMapText(m, bytes.size());
      r.error = m.error;
      break;
    }
    // ReadText has already turned CR and CR LF into line feeds, which stay as they are; a TAB
    // becomes \x09.
    case ViewForm::Text: r.text = Escaped(ReadText(bytes).text, true); break;
    case ViewForm::Auto:
    case ViewForm::Hex:
      r.form = ViewForm::Hex;
      r.text = HexDump(bytes);
      break;
  }
  return r;
}

}  // namespace vorlip
