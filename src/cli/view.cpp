/*
 * Shows one entry of a disk image as a BASIC listing, a load module's map, text or a hex dump.
 * View resolves the image (possibly inside an archive), opens it, selects the entry and reads its
 * bytes, and each step needs the one before it to have succeeded. Then it settles the form and
 * prints either the readable text or, with --json, the object ViewJson builds. A failure at any
 * step gives exit code 1, and with --json standard output still gets one object, its `error`
 * filled in.
 */
#include "cli/view.h"

#include "cli/archive_operands.h"
#include "cli/console_window.h"
#include "cli/entry_bytes.h"
#include "cli/entry_selection.h"
#include "cli/image_copy.h"
#include "cli/print.h"
#include "cli/text.h"
#include "commands/commands.h"
#include "commands/failure_reasons.h"
#include "content/content.h"
#include "dos/dos.h"

namespace vorlip::cli {

namespace {

// Writes the comma first, so the object must already have a member. `value` is ignored when `has`
// is false, which lets callers pass value_or(0) without a missing value showing up as 0.
void AppendOptional(std::string& out, const char* key, bool has, long long value) {
  out += ", \"";
  out += key;
  out += "\": " + (has ? std::to_string(value) : std::string("null"));
}

// One object: the kind, the size, what the form read and why it stopped.
std::string ViewJson(FileBytes whole, FileBytes exact, FileKind kind, ViewForm form, std::string& error) {
  std::string out = "{\"kind\": \"";
  out += KindName(kind);
  // The size is that of the exact bytes, even for the forms below that read from `whole`.
  out += "\", \"size\": " + std::to_string(exact.size()) + ", \"form\": \"" + ViewFormName(form) + "\"";
  switch (form) {
    case ViewForm::Basic: {
      // The program ends by its structure, also past an end-of-file byte
      // that says less.
      const BasicProgram p = ListBasic(whole);
      out += ", \"lines\": [";
      for (std::size_t i = 0; i < p.lines.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"number\": " + std::to_string(p.lines[i].number) + ", \"text\": ";
        AppendJsonString(out, Escaped(p.lines[i].text));
        out += "}";
      }
      out += "]";
      AppendOptional(out, "end", p.end.has_value(), p.end.value_or(0));
      // What was read before the error stays in the object; the caller turns a non-empty error
      // into the exit code.
      error = p.error;
      break;
    }
    case ViewForm::Map: {
      const LoadModule m = ReadLoadModule(whole);
      out += ", \"name\": ";
      if (m.name)
        AppendJsonString(out, Escaped(*m.name));
      else
        out += "null";
      out += ", \"blocks\": [";
      for (std::size_t i = 0; i < m.blocks.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"address\": " + std::to_string(m.blocks[i].address) +
               ", \"length\": " + std::to_string(m.blocks[i].length) + "}";
      }
      out += "]";
      AppendOptional(out, "entry", m.entry.has_value(), m.entry.value_or(0));
      AppendOptional(out, "end", m.end.has_value(), static_cast<long long>(m.end.value_or(0)));
      error = m.error;
      break;
    }
    case ViewForm::Text: {
      // This form and the hex dump set no error, so `error` keeps the empty string the caller
      // passed in.
      const TextContent t = ReadText(exact);
      out += ", \"text\": ";
      AppendJsonString(out, Escaped(t.text, true));
      AppendOptional(out, "end", true, static_cast<long long>(t.end));
      break;
    }
    // View puts the kind's own form in place of Auto before calling; an Auto that still arrived
    // here would be dumped as hex.
    case ViewForm::Auto:
    case ViewForm::Hex:
      out += ", \"text\": ";
      AppendJsonString(out, HexDump(exact));
      break;
  }
  out += ", \"error\": ";
  if (error.empty())
    out += "null";
  else
    AppendJsonString(out, error);
  return out + "}\n";
}

}  // namespace

int View(const Arguments& a) {
  const std::string& image = a.operands[0];
  // What stopped the view before the file was read: on standard error, and
  // with --json also as the object's error.
  auto stopped = [&a](const std::string& reason) {
    // Writes only the JSON object and gives the exit code; it puts nothing on standard error
    // itself. The reason can carry bytes of an argument that are not UTF-8, hence ValidUtf8 before
    // the escaping.
    if (a.json) {
      std::string out = "{\"kind\": null, \"size\": null, \"form\": null, \"error\": ";
      AppendJsonString(out, ValidUtf8(reason));
      Out(out + "}\n");
    }
    return 1;
  };
  State s;
  const ArchiveOperand archived = ResolveArchiveOperand(image, s);
  // The archive's outcomes are tested before anything is opened: first a problem, then several
  // images with none chosen, whose names are listed for the user to pick from.
  if (!archived.problem.empty()) {
    Err(PrintableFromUtf8(image) + ": not opened: " + archived.problem);
    return stopped("not opened: " + archived.problem);
  }
  if (!archived.several.empty()) {
    const std::string reason =
        "holds " + std::to_string(archived.several.size()) + " disk images; name one as ARCHIVE/INNER";
    Err(PrintableFromUtf8(image) + " " + reason + ":");
    for (const std::string& inner : archived.several) Err("  " + PrintableFromUtf8(inner));
    return stopped(reason);
  }
  ConsoleWindow w(archived.archive ? archived.open : image, ".", false);
  const OpenResult r = OpenCommand(s, w);
  // A partial listing is enough to view an entry, and an analysis that ended silently counts as
  // long as it left entries in the list.
  const bool listed = r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::PartialListing ||
                      (r.outcome == OpenOutcome::SilentEnd && s.List1.ListCount() > 0);
  if (!listed) {
    const std::string reason = OpenVerdict(r, s.List1.ListCount()) + ": " + OpenReason(s, image, r, w.Messages());
    // A rejected image gets no line from here, but its reason still reaches the JSON object.
    if (r.outcome != OpenOutcome::Rejected) Err(PrintableFromUtf8(image) + ": " + reason);
    return stopped(reason);
  }
  const std::optional<std::vector<int>> chosen = SelectEntries(s, a);
  if (!chosen) return stopped("there is no single entry " + a.operands[1]);
  // front() relies on SelectEntries giving at least one index whenever it gives a list.
  const int index = chosen->front();
  // The name comes from the image as Latin-1 bytes, so it is made printable before it goes into
  // any message.
  const std::string shown = PrintableFromLatin1(ShownName(s.List1.Text(index)));
  const EntryBytes entry = ReadEntryBytes(s, index);
  if (!entry.read) {
    const std::string reason = "cannot read " + shown + ": " + CopyFailureReason(entry.failureKind, entry.error);
    Err(PrintableFromUtf8(image) + ": " + reason);
    return stopped(reason);
  }
  const FileBytes whole(entry.bytes);
  // With 1280 bytes read and an exact length of 1100, the size shown is 1100, while a program is
  // listed from all 1280.
  const FileBytes exact = whole.first(entry.ExactLength());
  const FileKind kind = KindOnDisk(s, KindOfBytes(exact));
  // A form the user asked for wins, even where it does not suit the kind.
  const ViewForm form = a.viewAs == ViewForm::Auto ? FormForKind(kind) : a.viewAs;
  if (a.json) {
    std::string error;
    // The object is printed also when the reading stopped early; only the exit code and its
    // `error` member tell.
    Out(ViewJson(whole, exact, kind, form, error));
    return error.empty() ? 0 : 1;
  }
  // A program and a module are read to their own end, also past an
  // end-of-file byte that says less; text and hex end at the entry's size.
  Readable readable;
  // The map's text needs the entry's size besides the module, so it is built here and not by
  // ReadableForm.
  if (form == ViewForm::Map) {
    const LoadModule m = ReadLoadModule(whole);
    readable.text = LoadMapText(m, exact.size());
    readable.error = m.error;
  } else {
    readable = ReadableForm(form == ViewForm::Basic ? whole : exact, form);
  }
  // What could be read goes out before the error is reported, so a damaged file still shows its
  // readable part.
  Out(readable.text);
  if (!readable.error.empty()) {
    Err(PrintableFromUtf8(image) + ": " + shown + ": " + readable.error);
    return 1;
  }
  return 0;
}

}  // namespace vorlip::cli
