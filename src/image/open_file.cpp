#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "image/image.h"
#include "state/commands.h"

namespace vorlip {

namespace {

std::string SizeReason(long long size) {
  return "the file is " + std::to_string(size) + " bytes long, more than the " +
         std::to_string(kLargestImage >> 20) + " MiB an image can be";
}

}  // namespace

std::FILE* OpenImageFile(const std::filesystem::path& path, std::string& reason) {
#ifdef _WIN32
  std::FILE* f = ::_wfopen(path.c_str(), L"rb");
  if (!f) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct _stat64 st;
  if (::_fstat64(::_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    reason = "not a regular file";
  } else if (st.st_size > kLargestImage) {
    reason = SizeReason(st.st_size);
  } else {
    return f;
  }
  std::fclose(f);
  return nullptr;
#else
  // Without O_NONBLOCK a pipe put at the path would hold the open until a
  // writer came; the opened file itself is then checked.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "not a regular file";
  } else if (st.st_size > kLargestImage) {
    reason = SizeReason(st.st_size);
  } else if (std::FILE* f = ::fdopen(fd, "rb")) {
    return f;
  } else {
    reason = std::strerror(errno);
  }
  ::close(fd);
  return nullptr;
#endif
}

std::string OpenFile(State& s, Window& w, const std::string& Filename) {
  s.imagefile.reset();
  std::string reason;
  // A folder, a device or a pipe is refused before it is opened, so that
  // opening it has no effect of its own; the opened file is checked again.
  std::error_code ec;
  const std::filesystem::path path(Filename);
  if (Filename.empty())
    reason = "no file name";
  else if (!std::filesystem::is_regular_file(path, ec))
    reason = ec ? ec.message() : "not a regular file";
  else
    s.imagefile.reset(OpenImageFile(path, reason));
  if (!s.imagefile) w.ShowMessage(messages::OpenError());
  return reason;
}

}  // namespace vorlip
