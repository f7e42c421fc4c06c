#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <new>

#ifdef _WIN32
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "image/image.h"
#include "state/file_path.h"
#include "state/messages.h"

namespace vorlip {

namespace {

void Replace(ByteBuffer& buffer, wide length, bool whole) {
  try {
    buffer.Replace(static_cast<std::size_t>(length) + 1, whole);
  } catch (const std::bad_alloc&) {
    Fail(FailureKind::OutOfMemory, "not enough memory for an image of " + std::to_string(length) + " bytes", length);
  }
}

std::string SizeReason(long long size) {
  return "the file is " + std::to_string(size) + " bytes long, more than the " +
         std::to_string(kLargestImage >> 20) + " MiB an image can be";
}

}  // namespace

namespace {

// Opens `path` for reading, never waiting, and checks the opened file:
// null, with the reason, unless it is a regular file (of at most `largest`
// bytes when that is not negative).
std::FILE* OpenChecked(const std::filesystem::path& path, long long largest, std::string& reason) {
#ifdef _WIN32
  std::FILE* f = ::_wfopen(path.c_str(), L"rb");
  if (!f) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct _stat64 st;
  if (::_fstat64(::_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    reason = "not a regular file";
  } else if (largest >= 0 && st.st_size > largest) {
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
  } else if (largest >= 0 && st.st_size > largest) {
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

// Whether the open file `f` is of at most kLargestImage bytes (it may have
// been opened as a file of any size).
bool SmallEnough(std::FILE* f, std::string& reason) {
#ifdef _WIN32
  struct _stat64 st;
  const bool known = ::_fstat64(::_fileno(f), &st) == 0;
#else
  struct stat st;
  const bool known = ::fstat(::fileno(f), &st) == 0;
#endif
  if (!known) {
    reason = std::strerror(errno);
    return false;
  }
  if (st.st_size <= kLargestImage) return true;
  reason = SizeReason(st.st_size);
  return false;
}

}  // namespace

std::FILE* OpenImageFile(const std::filesystem::path& path, std::string& reason) {
  return OpenChecked(path, kLargestImage, reason);
}

std::FILE* OpenRegularFile(const std::filesystem::path& path, std::string& reason) {
  // A folder, a device or a pipe is refused before it is opened, so that
  // opening it has no effect of its own; the opened file is checked again.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    reason = ec ? ec.message() : "not a regular file";
    return nullptr;
  }
  return OpenChecked(path, -1, reason);
}

std::size_t PeekFile(std::FILE* f, std::uint8_t* bytes, std::size_t size, long long offset) {
#ifdef _WIN32
  const long long was = ::_ftelli64(f);
  if (was < 0 || ::_fseeki64(f, offset, SEEK_SET) != 0) return 0;
  const std::size_t n = std::fread(bytes, 1, size, f);
  std::clearerr(f);
  ::_fseeki64(f, was, SEEK_SET);
  return n;
#else
  std::size_t n = 0;
  while (n < size) {
    const ssize_t got = ::pread(::fileno(f), bytes + n, size - n, static_cast<off_t>(offset) + static_cast<off_t>(n));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    n += static_cast<std::size_t>(got);
  }
  return n;
#endif
}

namespace {

// A stream over the bytes of an image held in memory (one inside an
// archive), for loading to read as it reads a file.
std::FILE* OpenHeldBytes(const std::vector<std::uint8_t>& bytes, std::string& reason) {
  if (static_cast<long long>(bytes.size()) > kLargestImage) {
    reason = SizeReason(static_cast<long long>(bytes.size()));
    return nullptr;
  }
  std::FILE* f = nullptr;
#ifndef _WIN32
  if (!bytes.empty()) f = ::fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
#endif
  if (!f) {
    f = std::tmpfile();
    // An empty member has no data to write (and data() may be null then).
    if (f && ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) ||
              std::fseek(f, 0, SEEK_SET) != 0)) {
      std::fclose(f);
      f = nullptr;
    }
  }
  if (!f) reason = std::strerror(errno);
  return f;
}

}  // namespace

std::string OpenFile(State& s, Window& w, const std::string& Filename) {
  s.imagefile.reset();
  std::string reason;
  if (!s.archivedName.empty() && Filename == s.archivedName && s.archivedBytes) {
    s.imagefile.reset(OpenHeldBytes(*s.archivedBytes, reason));
    if (!s.imagefile) w.ShowMessage(messages::OpenError());
    return reason;
  }
  if (!s.givenName.empty() && Filename == s.givenName) {
    // Opened already (or refused), by the front end that read its first bytes.
    OpenedFile given = std::move(s.givenFile);
    s.givenName.clear();
    if (!given) {
      reason = s.givenReason.empty() ? "not opened" : s.givenReason;
    } else if (SmallEnough(given.get(), reason)) {
      if (std::fseek(given.get(), 0, SEEK_SET) == 0)
        s.imagefile = std::move(given);
      else
        reason = std::strerror(errno);
    }
    if (!s.imagefile) w.ShowMessage(messages::OpenError());
    return reason;
  }
  // A folder, a device or a pipe is refused before it is opened, so that
  // opening it has no effect of its own; the opened file is checked again.
  std::error_code ec;
  const std::filesystem::path path = PathFromText(Filename);
  if (Filename.empty())
    reason = "no file name";
  else if (!std::filesystem::is_regular_file(path, ec))
    reason = ec ? ec.message() : "not a regular file";
  else
    s.imagefile.reset(OpenImageFile(path, reason));
  if (!s.imagefile) w.ShowMessage(messages::OpenError());
  return reason;
}

void LoadImage(State& s, Window& w) {
  if (!s.imagefile) Fail(FailureKind::FileOperation, "no image file is open");
  OpenedFile file = std::move(s.imagefile);  // closed when loading ends, however it ends
  std::FILE* f = file.get();
  if (std::fseek(f, 0, SEEK_END) != 0) Fail(FailureKind::FileOperation, "cannot measure the image file");
  long length = std::ftell(f);
  if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) Fail(FailureKind::FileOperation, "cannot measure the image file");
  // The file may have grown since it was opened.
  if (length > kLargestImage) Fail(FailureKind::ImageTooLarge, "image file of " + std::to_string(length) + " bytes is too large", length);

  s.jv3index.reset();
  Replace(s.diskbuf, length, true);
  Replace(s.filebuf, length, false);
  std::size_t got = length ? std::fread(s.diskbuf.bytes().data(), 1, static_cast<std::size_t>(length), f) : 0;
  s.fileend = static_cast<int32>(length);
  file.reset();
  if (got != static_cast<std::size_t>(length)) Fail(FailureKind::FileOperation, "the image file could not be read whole");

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
  s.dir48flag = 0;
  s.dmkOtherTools = OtherToolsDmk{};
  s.extra = ExtraContainers{};
  s.cpm.reset();
}

}  // namespace vorlip
