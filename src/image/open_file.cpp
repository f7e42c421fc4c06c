#include <filesystem>

#include "image/image.h"
#include "commands/commands.h"

namespace vorlip {

void OpenFile(State& s, Window& w, const std::string& Filename) {
  s.imagefile.reset();
  // Only an existing regular file is an image: a folder, a device or a pipe
  // is refused before it is opened, so nothing can block or be created.
  std::error_code ec;
  bool regular = !Filename.empty() && std::filesystem::is_regular_file(Filename, ec) && !ec;
  if (regular) s.imagefile.reset(std::fopen(Filename.c_str(), "rb"));
  if (!s.imagefile) w.ShowMessage(messages::OpenError());
}

}  // namespace vorlip
