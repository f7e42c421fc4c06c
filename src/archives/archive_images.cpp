// Which members of an archive are disk images, and opening one: a member is
// an image when a reading of the analysis identifies its container (or
// refuses it as a DMK image of a real disk), found by the same Open command
// the image files go through, on the member's bytes in memory.
#include <system_error>

#include "archives/archive_reader.h"
#include "archives/archives.h"
#include "commands/commands.h"
#include "state/file_path.h"
#include "state/messages.h"

namespace vorlip {

namespace {

// The window of an analysis nobody sees: answers the open dialog with the
// member's name and keeps the message boxes.
class QuietWindow : public Window {
 public:
  explicit QuietWindow(std::string name) : name_(std::move(name)) {}
  Answer ShowMessage(const Message& message) override {
    messages.push_back(message);
    return message.defaultButton;
  }
  void SetText(TextBox, const std::string&) override {}
  void ClearDrawing() override {}
  void SetDrawColor(Rgb) override {}
  void DrawRectangle(int, int, int, int, SystemColour) override {}
  void SetDrawPosition(int, int) override {}
  void PrintText(const std::string&) override {}
  void ShowLists(const SortedList&, const SortedList&) override {}
  std::optional<std::string> ShowOpenDialog(const FileDialogSetup&) override { return name_; }
  std::optional<std::string> ShowSaveDialog(const FileDialogSetup&) override { return std::nullopt; }
  std::vector<Message> messages;

 private:
  std::string name_;
};

bool IsDiskImage(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  State s;
  s.archivedName = name;
  s.archivedBytes = std::shared_ptr<const std::vector<std::uint8_t>>(&bytes, [](const std::vector<std::uint8_t>*) {});
  QuietWindow w(name);
  const OpenResult r = OpenCommand(s, w);
  if (r.outcome == OpenOutcome::OpenError) return false;
  // A reading identified its container and measured it, or refused a DMK
  // image of a real disk, which is a disk image all the same.
  for (const Message& m : w.messages)
    if (m == messages::RealDisk()) return true;
  return !s.filetype.empty();
}

}  // namespace

ArchiveListing ListArchive(const std::filesystem::path& path) {
  ArchiveListing listing;
  WalkArchive(
      path,
      [&](const std::string& name, const std::vector<std::uint8_t>& bytes, int position, MemberPlace place) {
        if (IsDiskImage(name, bytes))
          listing.images.push_back({name, position, place});
        else
          ++listing.otherFiles;
        return true;
      },
      listing);
  return listing;
}

std::shared_ptr<const std::vector<std::uint8_t>> ReadArchiveImage(const std::filesystem::path& path,
                                                                 const ArchiveImage& image, std::string& reason) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  if (!ReadArchiveMember(path, image.place, *bytes, reason)) return nullptr;
  return bytes;
}

bool GiveArchivedImage(State& s, const std::filesystem::path& archive, const ArchiveImage& image,
                       const std::string& name, std::string& reason) {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes = ReadArchiveImage(archive, image, reason);
  if (!bytes) return false;
  s.archivedName = name;
  s.archivedBytes = std::move(bytes);
  s.archivedFrom = TextFromPath(archive);
  return true;
}

bool OpenForCommand(State& s, const std::filesystem::path& path, const std::string& name) {
  OpenedPath opened = OpenPath(path);
  if (opened.archive) return true;
  s.givenName = name;
  s.givenFile = std::move(opened.file);
  s.givenReason = opened.reason;
  return false;
}

std::optional<ArchivePath> SplitArchivePath(const std::string& text) {
  std::error_code ec;
  if (text.empty() || std::filesystem::exists(PathFromText(text), ec)) return std::nullopt;
  // The longest leading part, at a '/', that is a file.
  for (std::size_t cut = text.find_last_of('/'); cut != std::string::npos && cut > 0;
       cut = text.find_last_of('/', cut - 1)) {
    const std::filesystem::path head = PathFromText(text.substr(0, cut));
    if (!std::filesystem::is_regular_file(head, ec)) continue;
    if (!IsArchive(head)) return std::nullopt;
    return ArchivePath{head, text.substr(cut + 1)};
  }
  return std::nullopt;
}

}  // namespace vorlip
