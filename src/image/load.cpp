#include <cstdint>
#include <filesystem>
#include <new>

#include "image/image.h"
#include "state/file_path.h"
#include "state/messages.h"

namespace vorlip {

namespace {

void Replace(ByteBuffer& buffer, wide length) {
  try {
    buffer.Replace(static_cast<std::size_t>(length) + 1);
  } catch (const std::bad_alloc&) {
    Fail("not enough memory for an image of " + std::to_string(length) + " bytes");
  }
}

}  // namespace

void OpenFile(State& s, Window& w, const std::string& Filename) {
  s.imagefile.reset();
  // Only an existing regular file is an image: a folder, a device or a pipe
  // is refused before it is opened, so nothing can block or be created.
  std::error_code ec;
  const std::filesystem::path path = PathFromText(Filename);
  bool regular = !Filename.empty() && std::filesystem::is_regular_file(path, ec) && !ec;
  if (regular) s.imagefile.reset(OpenStdioFile(path, "rb"));
  if (!s.imagefile) w.ShowMessage(messages::OpenError());
}

void LoadImage(State& s, Window& w) {
  if (!s.imagefile) Fail("no image file is open");
  OpenedFile file = std::move(s.imagefile);  // closed when loading ends, however it ends
  std::FILE* f = file.get();
  if (std::fseek(f, 0, SEEK_END) != 0) Fail("cannot measure the image file");
  long length = std::ftell(f);
  if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) Fail("cannot measure the image file");
  if (length > INT32_MAX) Fail("image file of " + std::to_string(length) + " bytes is too large");

  s.jv3index.reset();
  Replace(s.diskbuf, length);
  Replace(s.filebuf, length);
  std::size_t got = length ? std::fread(s.diskbuf.bytes().data(), 1, static_cast<std::size_t>(length), f) : 0;
  s.fileend = static_cast<int32>(length);
  file.reset();
  if (got != static_cast<std::size_t>(length)) Fail("the image file could not be read whole");

  s.fpa = 0;
  w.ClearDrawing();
  s.datamarkDmk = 0;
  s.datamarkjv = 0;
  s.dmkflag = 0;
  s.jv1 = 1;
  // Nothing of the previous image's geometry may be used for this one.
  s.secpertrk.Fill(0);
  s.trkstartsec.Fill(0);
  s.sectorcount = 0;
}

}  // namespace vorlip
