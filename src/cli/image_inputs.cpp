/*
 * Turns the operands of a command into a flat list of images to open, in the order given. An
 * operand may be an image, an archive, an image inside an archive, or a folder, which is searched
 * only when recursive. What can't be used stays in the list as an Input with a refusal, so the
 * caller can report it in its place.
 */
#include "cli/image_inputs.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "cli/archive_operands.h"
#include "state/file_path.h"

namespace vorlip::cli {

namespace fs = std::filesystem;

namespace {

// The images of an archive (and what it refuses) as inputs.
void AddArchive(std::vector<Input>& inputs, const std::string& archive, bool found) {
  // A negative position marks something refused, and its `archive` is left empty; AddArchivedImage
  // relies on that to tell a refusal from an image.
  for (ArchiveInput& in : ArchiveInputs(archive, found))
    inputs.push_back({std::move(in.shown), std::move(in.refusal), in.image.position >= 0 ? archive : "", in.image});
}

// ARCHIVE/INNER: the one image of that name.
bool AddArchivedImage(std::vector<Input>& inputs, const std::string& operand) {
  // Returns false only when the operand doesn't split; after that it always adds exactly one
  // input, an image or a refusal.
  const std::optional<ArchivePath> split = SplitArchivePath(operand);
  if (!split) return false;
  // The extra 1 is the slash: for "a.zip/b.dsk" 11 - 5 - 1 leaves the 5 characters "a.zip".
  const std::string archive = operand.substr(0, operand.size() - split->inner.size() - 1);
  std::vector<Input> all;
  AddArchive(all, archive, false);
  for (Input& in : all)
    if (in.path == operand) {
      inputs.push_back(std::move(in));
      return true;
    }
  for (Input& in : all)
    if (in.archive.empty() && in.path == archive) {  // the archive cannot be read
      inputs.push_back(std::move(in));
      return true;
    }
  inputs.push_back({operand, "the archive holds no disk image of that name", "", {"", -1, {}}});
  return true;
}

// Folds only A to Z, so ".DSK" matches whatever the locale.
bool HasImageExtension(const fs::path& p) {
  std::string ext = TextFromPath(p.extension());
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".dsk" || ext == ".dmk" || ext == ".jv1" || ext == ".jv3" || ext == ".imd" || ext == ".hfe" ||
         ext == ".img";
}

}  // namespace

std::vector<Input> ImageInputs(const std::vector<std::string>& operands, bool recursive) {
  std::vector<Input> inputs;
  for (const std::string& operand : operands) {
    std::error_code ec;
    // A path that doesn't exist is no folder either and goes on as a plain input without a
    // refusal.
    if (!fs::is_directory(PathFromText(operand), ec)) {
      if (fs::is_regular_file(PathFromText(operand), ec) && IsArchive(PathFromText(operand)))
        AddArchive(inputs, operand, false);
      else if (!AddArchivedImage(inputs, operand))
        inputs.push_back({operand, ""});
      continue;
    }
    if (!recursive) {
      inputs.push_back({operand, "it is a folder (-r takes the images under it)"});
      continue;
    }
    // Files with an image's extension, and archives by their content (an
    // image file that is an archive too is read as the archive).
    struct Found {
      std::string path;
      bool archive;
      bool operator<(const Found& o) const { return path < o.path; }
    };
    std::vector<Found> found;
    const fs::path top = PathFromText(operand);
    for (fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      // An error on a single file only skips it, as the increment sets `ec` anew; an error of the
      // increment itself ends the search.
      if (!it->is_regular_file(ec)) continue;
      const bool image = HasImageExtension(it->path());
      if ((image || ArchivesAreRead()) && IsArchive(it->path()))
        found.push_back({TextFromPath(it->path()), true});
      else if (image)
        found.push_back({TextFromPath(it->path()), false});
    }
    // The files found before the error are still added, after this refusal.
    if (ec) inputs.push_back({operand, "cannot read the folder: " + ec.message()});
    // The order in which a folder is walked is unspecified; sorting makes runs repeatable.
    std::sort(found.begin(), found.end());
    for (Found& f : found) {
      std::string below;
      // With the top "d", the file "d/x/y/a.dsk" gives "x/y" and "d/a.dsk" gives "".
      for (const fs::path& part : PathFromText(f.path).lexically_relative(top).parent_path())
        if (!part.empty() && part != ".") below += (below.empty() ? "" : "/") + TextFromPath(part);
      const std::size_t from = inputs.size();
      if (f.archive)
        AddArchive(inputs, f.path, true);
      else
        inputs.push_back({std::move(f.path), ""});
      // An archive may have added several inputs, and all of them get the folder the archive lies
      // in.
      for (std::size_t k = from; k < inputs.size(); ++k) inputs[k].below = below;
    }
  }
  return inputs;
}


}  // namespace vorlip::cli
