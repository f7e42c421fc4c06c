/*
 * Turns an operand that may be an archive, or a path reaching into one, into something the Open
 * command can take. The operand's own path is tried first, then a split after a leading archive
 * file; the archive is listed, its refused members are grouped and reported, and the one image
 * chosen is given to the state under the name returned in `open`. For extract the same kind of
 * listing becomes a flat list of inputs instead, with the problems kept as entries rather than
 * printed.
 */
#include "cli/archive_operands.h"

#include <algorithm>
#include <system_error>

#include "cli/print.h"
#include "cli/text.h"
#include "image/image.h"
#include "state/file_path.h"

namespace vorlip::cli {

namespace {

std::string Shown(const std::string& archive, const std::string& inner) { return archive + "/" + inner; }

// What is said of several members refused for `reason`, in plain words.
std::string SaidOfSeveral(const std::string& reason) {
  // Matches the library's message by its text: "... method (6: imploded)" is cut to "6: imploded"
  // and then to "imploded". Without a colon, all that stands in the parentheses is kept.
  const std::string method = "Unsupported ZIP compression method (";
  if (const std::size_t at = reason.find(method); at != std::string::npos) {
    std::string name = reason.substr(at + method.size());
    name = name.substr(0, name.find(')'));
    if (const std::size_t colon = name.find(": "); colon != std::string::npos) name = name.substr(colon + 2);
    return "use a compression method this build does not read (" + name + ")";
  }
  // The first letter is left out so that "Encrypted" and "encrypted" both match.
  if (reason.find("ncrypt") != std::string::npos) return "are encrypted, and encrypted members are not read";
  if (reason.rfind("it inflates past", 0) == 0) return "inflate past the " + std::to_string(kLargestImage >> 20) + " MiB an image can be";
  return "are not read: " + reason;
}

// Groups by the plain words, not by the raw reason, so reasons that differ only in detail share
// one line. Groups keep the order in which they were first met.
std::vector<RefusedKind> ByReason(const std::string& archive, const ArchiveListing& listing) {
  std::vector<RefusedKind> kinds;
  for (const ArchiveRefusal& r : listing.refused) {
    const std::string words = SaidOfSeveral(r.reason);
    auto it = std::find_if(kinds.begin(), kinds.end(), [&](const RefusedKind& k) { return k.words == words; });
    if (it == kinds.end()) {
      // The count starts at 0 because the increment below counts this member too. `it` is taken
      // anew since push_back may have moved the elements.
      kinds.push_back({0, r.reason, words, Shown(archive, r.name)});
      it = kinds.end() - 1;
    }
    ++it->count;
  }
  return kinds;
}

// One line per reason: a member alone by its name, several by their count.
void ReportRefused(const std::string& archive, const std::vector<RefusedKind>& kinds) {
  for (const RefusedKind& k : kinds) {
    if (k.count == 1)
      Err(PrintableFromUtf8(k.first) + ": " + k.reason);
    else
      Err(PrintableFromUtf8(archive) + ": " + std::to_string(k.count) + " members " + k.words + " (the first: " +
          PrintableFromUtf8(k.first) + ")");
  }
}

}  // namespace

ArchiveOperand ResolveArchiveOperand(const std::string& operand, State& s) {
  ArchiveOperand result;
  std::filesystem::path archive;
  std::string inner;
  bool named = false;
  std::error_code ec;
  const std::filesystem::path path = PathFromText(operand);
  std::string archiveText = operand;
  // symlink_status does not follow a link, so a dangling one counts as present and its failure is
  // told by OpenForCommand. A path that goes on below a plain file, as ARCHIVE/INNER does, comes
  // out as not_found and reaches the split.
  if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
    if (!OpenForCommand(s, path, operand)) return result;
    archive = path;
  } else if (std::optional<ArchivePath> split = SplitArchivePath(operand)) {
    archive = split->archive;
    inner = split->inner;
    named = true;
    // Keeps the archive's name as it was typed: "games.zip/DISK.DSK" has 18 characters, less 8 for
    // the member and 1 for the slash leaves "games.zip".
    archiveText = operand.substr(0, operand.size() - inner.size() - 1);
  } else {
    return result;
  }
  result.archive = true;
  if (!ArchivesAreRead()) {
    result.problem = kArchivesNotBuilt;
    return result;
  }
  const ArchiveListing listing = ListArchive(archive);
  result.notRead = ByReason(archiveText, listing);
  ReportRefused(archiveText, result.notRead);
  const ArchiveImage* chosen = nullptr;
  if (named) {
    for (const ArchiveImage& image : listing.images)
      if (image.name == inner) {
        chosen = &image;
        break;
      }
    // A refused member of that name gives its own reason. Otherwise noImage is set only if the
    // listing had no failure, since a damaged archive cannot show that the image is absent.
    if (!chosen) {
      for (const ArchiveRefusal& r : listing.refused)
        if (r.name == inner) result.problem = r.reason;
      if (result.problem.empty()) {
        result.noImage = listing.failure.empty();
        result.problem = !listing.failure.empty() ? listing.failure : "the archive holds no disk image of that name";
      }
      return result;
    }
  } else if (listing.images.size() == 1) {
    chosen = &listing.images.front();
  } else if (listing.images.empty()) {
    result.noImage = listing.failure.empty();
    result.problem = !listing.failure.empty() ? listing.failure : "the archive holds no disk image";
    return result;
  } else {
    if (!listing.failure.empty()) Err(PrintableFromUtf8(archiveText) + ": " + listing.failure);
    for (const ArchiveImage& image : listing.images) result.several.push_back(Shown(archiveText, image.name));
    return result;
  }
  // A failure after some images were found is only reported; the chosen image may still be
  // readable.
  if (!listing.failure.empty()) Err(PrintableFromUtf8(archiveText) + ": " + listing.failure);
  // The state holds the bytes under exactly this name, so the Open command must be given `open`
  // unchanged.
  result.open = named ? operand : Shown(archiveText, chosen->name);
  std::string reason;
  if (!GiveArchivedImage(s, archive, *chosen, result.open, reason)) result.problem = reason;
  return result;
}

// Images come first, then refused members, then a failure of the whole archive. `found` silences
// only the last message, for an archive with nothing to report.
std::vector<ArchiveInput> ArchiveInputs(const std::string& archive, bool found) {
  std::vector<ArchiveInput> inputs;
  if (!ArchivesAreRead()) {
    inputs.push_back({archive, {"", -1, {}}, kArchivesNotBuilt});
    return inputs;
  }
  const ArchiveListing listing = ListArchive(PathFromText(archive));
  for (const ArchiveImage& image : listing.images) inputs.push_back({Shown(archive, image.name), image, ""});
  for (const ArchiveRefusal& r : listing.refused) inputs.push_back({Shown(archive, r.name), {r.name, -1, {}}, r.reason});
  if (!listing.failure.empty())
    inputs.push_back({archive, {"", -1, {}}, listing.failure});
  else if (inputs.empty() && !found)
    inputs.push_back({archive, {"", -1, {}}, "the archive holds no disk image"});
  return inputs;
}

}  // namespace vorlip::cli
