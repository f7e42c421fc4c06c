#include "cli/archive_operands.h"

#include <system_error>

#include "cli/print.h"
#include "cli/text.h"
#include "state/file_path.h"

namespace vorlip::cli {

namespace {

std::string Shown(const std::string& archive, const std::string& inner) { return archive + "/" + inner; }

void ReportRefused(const std::string& archive, const ArchiveListing& listing) {
  for (const ArchiveRefusal& r : listing.refused) Err(PrintableFromUtf8(Shown(archive, r.name)) + ": " + r.reason);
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
  if (std::filesystem::is_regular_file(path, ec)) {
    OpenedPath opened = OpenPath(path);
    if (!opened.archive && !opened.file) {
      // Not opened again by its name: what is there now may be another file.
      result.problem = opened.reason;
      return result;
    }
    if (!opened.archive) {
      // The Open command reads the file opened here.
      s.givenName = operand;
      s.givenFile = std::move(opened.file);
      return result;
    }
    archive = path;
  } else if (std::optional<ArchivePath> split = SplitArchivePath(operand)) {
    archive = split->archive;
    inner = split->inner;
    named = true;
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
  ReportRefused(archiveText, listing);
  const ArchiveImage* chosen = nullptr;
  if (named) {
    for (const ArchiveImage& image : listing.images)
      if (image.name == inner) {
        chosen = &image;
        break;
      }
    if (!chosen) {
      for (const ArchiveRefusal& r : listing.refused)
        if (r.name == inner) result.problem = r.reason;
      if (result.problem.empty())
        result.problem = !listing.failure.empty() ? listing.failure : "the archive holds no disk image of that name";
      return result;
    }
  } else if (listing.images.size() == 1) {
    chosen = &listing.images.front();
  } else if (listing.images.empty()) {
    result.problem = !listing.failure.empty() ? listing.failure : "the archive holds no disk image";
    return result;
  } else {
    if (!listing.failure.empty()) Err(PrintableFromUtf8(archiveText) + ": " + listing.failure);
    for (const ArchiveImage& image : listing.images) result.several.push_back(Shown(archiveText, image.name));
    return result;
  }
  if (!listing.failure.empty()) Err(PrintableFromUtf8(archiveText) + ": " + listing.failure);
  result.open = named ? operand : Shown(archiveText, chosen->name);
  std::string reason;
  if (!GiveArchivedImage(s, archive, *chosen, result.open, reason)) result.problem = reason;
  return result;
}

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
