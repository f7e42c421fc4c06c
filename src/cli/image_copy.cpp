/*
 * Copies the chosen entries of one open image into a folder and words the results as plain lines
 * and JSON. CopyEntries settles the save names, runs CopyCommand for one entry after the other and
 * hands a FileReport for each to the caller's callback. ResultOf and ReasonOf reduce a copy's
 * outcome to the result and reason that the lines and the JSON are built from. An ImageReport fed
 * through Add keeps counts and, with json set, the finished objects, which ImageJsonLine wraps in
 * the image's own keys. That call empties the report of its objects, so it belongs after the last
 * Add.
 */
#include "cli/image_copy.h"

#include "cli/listing_output.h"
#include "commands/name_claims.h"
#include "cli/text.h"
#include "commands/save_file.h"
#include "dos/dos.h"
#include "state/file_path.h"
#include "state/messages.h"

namespace vorlip::cli {

namespace {

// ReadFailed, SaveFailed, Cancelled and NothingToDo all end in the default as Failed; so would an
// outcome added later, until it gets a case here.
FileResult ResultOf(CopyOutcome o) {
  switch (o) {
    case CopyOutcome::Saved: return FileResult::Written;
    case CopyOutcome::Declined: return FileResult::Skipped;
    case CopyOutcome::AlreadyThere: return FileResult::AlreadyThere;
    default: return FileResult::Failed;
  }
}

std::string ReasonOf(const CopyResult& c) {
  switch (c.outcome) {
    case CopyOutcome::Saved:
    case CopyOutcome::AlreadyThere: return "";
    case CopyOutcome::Declined: return PrintableFromUtf8(c.path) + " exists (--force overwrites it)";
    case CopyOutcome::ReadFailed: return CopyFailureReason(c.failureKind, c.error);
    case CopyOutcome::SaveFailed: return PrintableFromUtf8(c.error);
    case CopyOutcome::Cancelled: return "the save was cancelled";
    case CopyOutcome::NothingToDo: return "nothing to copy" + (c.error.empty() ? "" : ": " + c.error);
  }
  // Reached only by an outcome without a case above, which then shows its raw error text.
  return c.error;
}

const char* ResultName(FileResult r) {
  switch (r) {
    case FileResult::Written: return "written";
    case FileResult::Skipped: return "skipped";
    case FileResult::Failed: return "failed";
    case FileResult::AlreadyThere: return "already_there";
  }
  return "failed";
}

// Writes the separating comma itself, so it can't write the first key of an object. An empty value
// becomes null, which is how callers leave a key present but unset.
void AppendText(std::string& out, const char* key, const std::string& utf8) {
  out += ", \"";
  out += key;
  out += "\": ";
  if (utf8.empty())
    out += "null";
  else
    AppendJsonString(out, ValidUtf8(utf8));
}

void AppendNumber(std::string& out, const char* key, long long n) {
  out += ", \"";
  out += key;
  out += "\": " + std::to_string(n);
}

void AppendFileJson(std::string& out, const FileReport& f) {
  out += "{\"index\": " + std::to_string(f.index) + ", \"name\": ";
  AppendJsonString(out, Utf8FromLatin1(f.name));
  AppendText(out, "save_name", f.saveName);
  AppendText(out, "path", f.copy.path);
  out += ", \"result\": \"";
  out += ResultName(f.result);
  out += "\"";
  // A file that was neither written nor already there reports 0 bytes, whatever the copy had
  // counted.
  AppendNumber(out, "bytes", f.result == FileResult::Written || f.result == FileResult::AlreadyThere ? f.copy.bytes : 0);
  out += ", \"size\": " + (f.copy.size ? std::to_string(*f.copy.size) : std::string("null"));
  AppendNumber(out, "gathered", f.copy.gathered);
  AppendNumber(out, "damaged", f.copy.damaged);
  if (!f.copy.salvaged.empty()) {
    out += ", \"salvaged\": [";
    for (std::size_t i = 0; i < f.copy.salvaged.size(); ++i) out += (i ? ", " : "") + std::to_string(f.copy.salvaged[i]);
    out += "]";
  }
  AppendText(out, "renamed_from", f.renamedFrom);
  out += f.stopped ? ", \"stopped\": true" : ", \"stopped\": false";
  AppendText(out, "reason", f.reason);
  // A skipped file has a reason but a null error; a failed one has the same text under both keys,
  // and the copy's own error text as detail.
  AppendText(out, "error", f.result == FileResult::Failed ? f.reason : "");
  AppendText(out, "detail", f.result == FileResult::Failed ? f.copy.error : "");
  if (f.copy.reshaped) {
    AppendText(out, "written_as", f.copy.writtenAs);
    AppendText(out, "shape_error", f.copy.shapeError);
  }
  out += "}";
}

}  // namespace

// The counter goes up before the comma test, so the first object gets no ", " in front. It goes up
// without json too, so json has to be set before the first Add, or the kept text would begin with
// a comma.
void ImageReport::Add(const FileReport& f) {
  ++files_;
  ++counts_[static_cast<int>(f.result)];
  if (f.result == FileResult::Written && f.copy.damaged > 0) ++damaged_;
  if ((f.result == FileResult::Written || f.result == FileResult::AlreadyThere) && !f.copy.salvaged.empty())
    ++salvaged_;
  // The && keeps files that were tried out of the count, and only the step from 0 to 1 stores a
  // reason.
  if (f.stopped && ++stopped_ == 1) firstStopped_ = f.reason;
  if (json) {
    std::string& out = filesJson_.End();
    if (files_ > 1) out += ", ";
    AppendFileJson(out, f);
  }
}

std::string ImageReport::StoppedLine() const {
  if (stopped_ == 0) return "";
  return "stopped before " + std::to_string(stopped_) + " more entries: " + firstStopped_;
}

// Works in three steps: name every entry, copy until the output limit is passed, then report the
// rest as stopped. The lambdas handed to CopyCommand and the batch refer to locals of this
// function, so the batch must be flushed before it returns.
void CopyEntries(State& s, ConsoleWindow& w, const std::vector<int>& chosen, bool exact, bool limited,
                 const std::function<bool(const std::filesystem::path&)>& neverReplace, WrittenFiles& runFiles,
                 const std::function<void(const FileReport&)>& done, const ContentChoice& content, bool salvage) {
  // Every save name is settled before the first copy: the first entry of a
  // name keeps it, later ones are numbered.  Only the names are kept for
  // every entry, one after the other: the entry's own save name, then the
  // name it was given.
  std::string names;
  // Entry k owns ends[2k] and ends[2k + 1], so every entry must add exactly two ends. If the first
  // entry's own and given names both have 5 characters, the ends are 5 and 10: name(0) is
  // characters 0 to 4 and name(1) is 5 to 9. An entry without facts adds the same end twice and
  // gets two empty names.
  std::vector<std::size_t> ends;  // of the own name and the given one, per entry
  ends.reserve(2 * chosen.size());
  NameClaims claims;
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    std::optional<EntryFacts> facts = ListedEntryFacts(s, s.List1.ItemData(chosen[k]), s.List2.ItemData(chosen[k]));
    if (facts) {  // else the copy fails and says why
      const std::string own = SaveNameOf(*facts);
      names += own;
      ends.push_back(names.size());
      names += claims.Claim(own, true);
    } else {
      ends.push_back(names.size());
    }
    ends.push_back(names.size());
  }
  // A name starts where the one before it ends, and the very first at 0.
  const auto name = [&](std::size_t at) {
    const std::size_t start = at ? ends[at - 1] : 0;
    return names.substr(start, ends[at] - start);
  };
  // Fills in only what is known before a copy. The result stays at its default, Failed, which is
  // what an entry that is never tried keeps.
  const auto reportOf = [&](std::size_t k) {
    FileReport f;
    f.index = chosen[k];
    f.name = ShownName(s.List1.Text(f.index));
    f.saveName = name(2 * k + 1);
    if (std::string own = name(2 * k); f.saveName != own) f.renamedFrom = std::move(own);
    return f;
  };
  // For an image of 100,000 bytes the limit is 6,400,000. It is tested before each copy and not
  // during one, so the copy that passes it is still finished.
  const long long limit = kOutputPerImageByte * s.fileend;
  long long written = 0;
  // Replacements are held and put in place a batch at a time; the entries
  // from the first one held on are reported once their batch is flushed, so
  // that the reports keep the order of the entries.
  ReplaceBatch batch;
  std::vector<FileReport> waiting;
  // The batch goes first because its flush can call `placed`, which changes reports in `waiting`
  // by their position. Only then are they final and may be handed on and cleared.
  const auto flush = [&] {
    batch.Flush();
    if (done)
      for (const FileReport& f : waiting) done(f);
    waiting.clear();
  };
  std::size_t k = 0;
  for (; k < chosen.size() && !(limited && written > limit); ++k) {
    FileReport f = reportOf(k);
    const std::string own = name(2 * k);
    // CopyCommand gets no entry as an argument; the selection in the list tells it which one to
    // copy.
    s.List1.ListIndex = f.index;
    CopyOptions options;
    options.exact = exact;
    options.salvage = salvage;
    // --force replaces what is there, whatever it holds.
    options.sameBytesAreDone = !w.Overwrites();
    options.neverReplace = neverReplace;
    // A file of the run that has the name (another image's, in a folder
    // that is the same as this one) keeps it: the entry is numbered on.
    options.written = &runFiles;
    // Claims from the same set as the first pass, so the new name can't be one already given to
    // another entry of this image. The lambda holds `own` by reference and must not be called
    // after this turn of the loop.
    options.otherName = [&claims, &own] { return claims.Claim(own, true); };
    if (!f.saveName.empty()) options.saveName = f.saveName;
    if (content.Any())
      options.reshape = [&content](State& st, std::optional<long long> size) { return Reshape(st, size, content); };
    // The size of `waiting` taken here is the position the report will have if the file is held,
    // since nothing is added to `waiting` before the push below. Adding a report earlier would
    // make a late failure land on the wrong file.
    options.batch = &batch;
    // Told only for a held file, which waits at this place until the flush.
    options.placed = [&waiting, &w, at = waiting.size()](const std::string& reason) {
      if (reason.empty()) return;
      FileReport& held = waiting[at];
      held.copy.outcome = CopyOutcome::SaveFailed;
      held.copy.error = reason;
      held.copy.bytes = 0;
      held.result = FileResult::Failed;
      held.reason = ReasonOf(held.copy);
      w.ShowMessage(messages::SaveFailed());
    };
    f.copy = CopyCommand(s, w, options);
    // The copy ended up under another name than the one planned, so the report takes its name from
    // the path really used and names the entry's own as the one it was renamed from.
    if (!f.copy.keptPath.empty()) {
      f.saveName = TextFromPath(PathFromText(f.copy.path).filename());
      f.renamedFrom = own;
    }
    f.result = ResultOf(f.copy.outcome);
    f.reason = ReasonOf(f.copy);
    // Files already there cost no output and don't count towards the limit. A held replacement
    // counts at once, and a failure at the flush doesn't take its bytes off again.
    if (f.result == FileResult::Written) written += f.copy.bytes;
    // Once one report waits, all later ones wait behind it, even those of files that were not
    // held. Otherwise they would overtake it.
    if (f.copy.held || !waiting.empty())
      waiting.push_back(std::move(f));
    else if (done)
      done(f);
    if (batch.Full()) flush();
  }
  // Settles a last batch that never became full, and does so before the stopped entries are
  // reported, which come after it in order.
  flush();
  // The rest are not tried.
  for (; k < chosen.size(); ++k) {
    // These keep the default result Failed, so ImageReport counts them both as failed and as
    // stopped.
    FileReport f = reportOf(k);
    f.stopped = true;
    f.reason = "the copies wrote " + std::to_string(written) + " bytes, more than " +
               std::to_string(kOutputPerImageByte) + " times the image's " + std::to_string(s.fileend) +
               " (--no-output-limit lifts this limit)";
    if (done) done(f);
  }
}

// Each remark begins with "; " and the bracket is closed only in the return, so a new remark must
// be added before it. One damaged sector gives "wrote PATH (300 bytes; written with 1 damaged
// sector)".
std::string WroteLine(const FileReport& f) {
  std::string line = (f.result == FileResult::AlreadyThere ? "already there " : "wrote ") +
                     PrintableFromUtf8(f.copy.path) + " (" + std::to_string(f.copy.bytes) + " bytes";
  // Tested first because CopyEntries sets renamedFrom in this case too, and the second wording
  // would blame an earlier entry of the image.
  if (!f.copy.keptPath.empty())
    line += "; renamed: " + PrintableFromUtf8(f.copy.keptPath) + " is a file this run wrote";
  else if (!f.renamedFrom.empty())
    line += "; renamed: an earlier entry is saved as " + PrintableFromUtf8(f.renamedFrom);
  if (f.copy.damaged > 0)
    line += "; written with " + std::to_string(f.copy.damaged) +
            (f.copy.damaged == 1 ? " damaged sector" : " damaged sectors");
  if (!f.copy.salvaged.empty()) {
    const std::size_t n = f.copy.salvaged.size();
    line += "; " + std::to_string(n) + (n == 1 ? " sector" : " sectors") + " not on the image filled with E5:";
    for (std::size_t i = 0; i < n; ++i) line += (i ? ", " : " ") + std::to_string(f.copy.salvaged[i]);
  }
  // Needs a known size: an entry giving 1000 bytes whose sectors held 768 gets this remark, one
  // without a size never does.
  if (f.copy.size && f.copy.gathered < *f.copy.size) {
    line += "; the entry gives " + std::to_string(*f.copy.size) + " bytes, its sectors hold only " +
            std::to_string(f.copy.gathered);
  }
  if (f.copy.writtenAs == "listing") line += "; the program's listing";
  if (f.copy.writtenAs == "text") line += "; as text";
  if (f.copy.writtenAs == "trimmed") line += "; cut at its own end";
  if (!f.copy.shapeError.empty()) line += "; written whole: " + f.copy.shapeError;
  return line + ")";
}

std::string NotWrittenLine(const FileReport& f) {
  const std::string name = PrintableFromLatin1(f.name);
  switch (f.copy.outcome) {
    case CopyOutcome::Declined: return "skipped " + name + ": " + f.reason;
    case CopyOutcome::SaveFailed: return name + " not saved: " + f.reason;
    default: return name + " not copied: " + f.reason;
  }
}

// A folder that could not be made overrides the opening's outcome, error and reason, and leaves
// detail null.
std::vector<std::string> ImageJsonLine(ImageReport& r) {
  std::string out = "{\"image\": ";
  AppendJsonString(out, ValidUtf8(r.image));
  AppendText(out, "folder", r.folder);
  out += ", \"outcome\": \"";
  out += r.folderError.empty() ? OutcomeName(r.open.outcome) : "folder_failed";
  out += "\"";
  const bool withError = r.open.outcome == OpenOutcome::SilentEnd || r.open.outcome == OpenOutcome::OpenError;
  // "error" in the plain words of "reason" (kept for the scripts that read
  // it), "detail" the core's own text.
  const bool unlisted = r.open.outcome == OpenOutcome::Rejected || r.open.outcome == OpenOutcome::NoDirectory;
  const bool folderFailed = !r.folderError.empty();
  AppendText(out, "error", folderFailed ? r.folderError : withError || unlisted ? r.reason : "");
  AppendText(out, "detail", withError && !folderFailed ? r.open.error : "");
  AppendText(out, "reason", folderFailed ? r.folderError : r.reason);
  out += ", \"messages\": [";
  for (std::size_t i = 0; i < r.messages.size(); ++i) {
    out += i ? ", {\"title\": " : "{\"title\": ";
    AppendJsonString(out, Utf8FromLatin1(r.messages[i].title));
    out += ", \"text\": ";
    AppendJsonString(out, Utf8FromLatin1(MessageTextLines(r.messages[i])));
    out += "}";
  }
  out += "]";
  AppendNumber(out, "listed", r.listed);
  AppendNumber(out, "passed_over", r.passedOver);
  AppendNumber(out, "written", r.Count(FileResult::Written));
  AppendNumber(out, "already_there", r.Count(FileResult::AlreadyThere));
  AppendNumber(out, "skipped", r.Count(FileResult::Skipped));
  AppendNumber(out, "failed", r.Count(FileResult::Failed));
  out += ", \"files\": [";
  std::vector<std::string> parts = r.TakeFilesJson();
  // The head goes in front of the file objects and the tail behind them; with no files the parts
  // still join to "files": [].
  parts.insert(parts.begin(), std::move(out));
  parts.emplace_back("]}\n");
  return parts;
}

// The order of the tests matters: a missing path may also set the error code, so it is tested
// before that and gets the same wording either way. What is left exists but is no folder.
std::string FolderProblem(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(PathFromText(folder), ec);
  if (std::filesystem::is_directory(status)) return "";
  if (status.type() == std::filesystem::file_type::not_found)
    return std::make_error_code(std::errc::no_such_file_or_directory).message();
  if (ec) return ec.message();
  return std::make_error_code(std::errc::not_a_directory).message();
}

// Unlike ImageJsonLine, the text has no line end.
std::string RefusedFolderJson(const std::string& image, const std::string& folder, const std::string& error) {
  std::string out = "{\"image\": ";
  if (image.empty())
    out += "null";
  else
    AppendJsonString(out, ValidUtf8(image));
  AppendText(out, "folder", folder);
  out += ", \"outcome\": \"folder_refused\"";
  AppendText(out, "error", error);
  AppendText(out, "reason", error);
  out += ", \"messages\": [], \"listed\": 0, \"written\": 0, \"skipped\": 0, \"failed\": 0, \"files\": []}";
  return out;
}

}  // namespace vorlip::cli
