// Reading archives through libarchive: every format and compression it
// knows, a compressed single file (.gz, .bz2, .xz ...) as an archive of one
// member named after the file.  Members are inflated one at a time into
// memory, never past the 32 MiB an image can be; an archive inside an
// archive is read one level deep, and one deeper is refused with a reason.
// Without libarchive (the Windows cross build) the common archives are
// still recognised by their signatures, so that the build can say it does
// not read them.
#include "archives/archive_reader.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "image/image.h"
#include "state/file_path.h"

#ifdef VORLIP_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace vorlip {

namespace {

// The first bytes of the archive kinds the build without libarchive
// recognises.
bool HasArchiveSignature(const std::filesystem::path& path) {
  std::array<unsigned char, 264> b{};
  std::size_t n = 0;
#ifdef _WIN32
  if (std::FILE* f = ::_wfopen(path.c_str(), L"rb")) {
#else
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
#endif
    n = std::fread(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  const auto starts = [&](const char* s, std::size_t len) { return n >= len && std::memcmp(b.data(), s, len) == 0; };
  return starts("PK\3\4", 4) || starts("PK\5\6", 4) || starts("\x1F\x8B", 2) || starts("BZh", 3) ||
         starts("\xFD" "7zXZ\0", 6) || starts("7z\xBC\xAF\x27\x1C", 6) || starts("Rar!\x1A\x07", 6) ||
         starts("\x28\xB5\x2F\xFD", 4) || starts("\x04\x22\x4D\x18", 4) || starts("MSCF", 4) ||
         starts("\x1F\x9D", 2) || (n >= 262 && std::memcmp(b.data() + 257, "ustar", 5) == 0);
}

}  // namespace

bool MayBeArchive(const std::filesystem::path& path) { return HasArchiveSignature(path); }

#ifndef VORLIP_HAVE_LIBARCHIVE

bool ArchivesAreRead() { return false; }
std::string ArchiveFormatsRead() { return ""; }
bool IsArchive(const std::filesystem::path& path) { return HasArchiveSignature(path); }

void WalkArchive(const std::filesystem::path&, const MemberVisit&, ArchiveListing& listing) {
  listing.failure = kArchivesNotBuilt;
}

#else

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kLargestMember = static_cast<std::size_t>(kLargestImage);

struct Reader {
  archive* a = archive_read_new();
  ~Reader() { archive_read_free(a); }
  Reader() {
    archive_read_support_filter_all(a);
    archive_read_support_format_all(a);
    archive_read_support_format_raw(a);
  }
  std::string Error() const {
    const char* e = archive_error_string(a);
    return e && *e ? e : "the archive cannot be read";
  }
};

// Whether what `r` opened is an archive: a format of its own, or a single
// file behind a compression.  Its first header has been read.
bool OpenedAnArchive(const Reader& r) {
  const int format = archive_format(r.a) & ARCHIVE_FORMAT_BASE_MASK;
  if (format == ARCHIVE_FORMAT_MTREE || format == ARCHIVE_FORMAT_EMPTY) return false;
  if (format == ARCHIVE_FORMAT_RAW) return archive_filter_count(r.a) > 1;
  return format != 0;
}

std::string MemberName(archive_entry* e, const std::string& single) {
  if (const char* utf8 = archive_entry_pathname_utf8(e)) return utf8;
  if (const char* name = archive_entry_pathname(e)) return name;
  return single;
}

// The name of the one member of a compressed single file: the file's name
// without its last extension ("disk.dsk.gz": "disk.dsk").
std::string SingleName(const std::string& file) {
  const std::size_t slash = file.find_last_of('/');
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base.empty() ? "data" : base;
}

bool BytesAreArchive(const std::vector<std::uint8_t>& bytes) {
  Reader r;
  if (archive_read_open_memory(r.a, bytes.data(), bytes.size()) != ARCHIVE_OK) return false;
  archive_entry* e = nullptr;
  const int got = archive_read_next_header(r.a, &e);
  return (got == ARCHIVE_OK || got == ARCHIVE_WARN) && OpenedAnArchive(r);
}

// Walks the members of the archive `r` has opened.  `within`: empty for
// the file named on the command line or in the dialog, else the name of the
// member of it that is an archive too.  `single`: the name of the one
// member of a compressed single file.
void Walk(Reader& r, const std::string& within, const std::string& single, const MemberVisit& visit,
          ArchiveListing& listing, int& position, bool& stop) {
  archive_entry* e = nullptr;
  for (;;) {
    const int got = archive_read_next_header(r.a, &e);
    if (got == ARCHIVE_EOF) return;
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
      const std::string why = "the archive is damaged: " + r.Error();
      if (within.empty())
        listing.failure = why;
      else
        listing.refused.push_back({within, why});
      return;
    }
    if (archive_entry_filetype(e) != AE_IFREG) continue;
    const bool lone = (archive_format(r.a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW;
    const std::string name = lone ? single : within.empty() ? MemberName(e, single) : within + "/" + MemberName(e, single);
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    std::array<std::uint8_t, kBlock> block;
    la_ssize_t n;
    while ((n = archive_read_data(r.a, block.data(), block.size())) > 0) {
      if (bytes.size() + static_cast<std::size_t>(n) > kLargestMember) {
        tooLarge = true;
        break;
      }
      bytes.insert(bytes.end(), block.begin(), block.begin() + n);
    }
    if (tooLarge) {
      listing.refused.push_back({name, "it inflates past the " + std::to_string(kLargestImage >> 20) +
                                           " MiB an image can be; not read"});
      continue;
    }
    if (n < 0) {
      listing.refused.push_back({name, "its data is damaged: " + r.Error()});
      if (n == ARCHIVE_FATAL) {
        if (within.empty()) listing.failure = "the archive is damaged from " + name + " on";
        return;
      }
      continue;
    }
    if (BytesAreArchive(bytes)) {
      if (!within.empty()) {
        listing.refused.push_back({name, "an archive inside an archive inside an archive; one level of archives "
                                         "within archives is read"});
        continue;
      }
      Reader inner;
      if (archive_read_open_memory(inner.a, bytes.data(), bytes.size()) != ARCHIVE_OK) {
        listing.refused.push_back({name, "the archive inside cannot be read: " + inner.Error()});
        continue;
      }
      // A compressed single file inside stands for its one member, under
      // its own name.
      Walk(inner, name, name, visit, listing, position, stop);
      if (stop) return;
      continue;
    }
    if (!visit(name, bytes, position++)) {
      stop = true;
      return;
    }
  }
}

}  // namespace

bool ArchivesAreRead() { return true; }

std::string ArchiveFormatsRead() {
  return "zip, 7z, tar, cpio, ar, iso9660, lha, cab, rar, xar and the others of " +
         std::string(archive_version_details()) +
         "; each compressed or alone: gzip, bzip2, xz, lzma, lzip, zstd, lz4, compress";
}

bool IsArchive(const std::filesystem::path& path) {
  Reader r;
  if (archive_read_open_filename(r.a, TextFromPath(path).c_str(), kBlock) != ARCHIVE_OK) return false;
  archive_entry* e = nullptr;
  const int got = archive_read_next_header(r.a, &e);
  // A damaged archive is still an archive, so that it is reported as one.
  if (got != ARCHIVE_OK && got != ARCHIVE_WARN) return HasArchiveSignature(path);
  return OpenedAnArchive(r);
}

void WalkArchive(const std::filesystem::path& path, const MemberVisit& visit, ArchiveListing& listing) {
  Reader r;
  if (archive_read_open_filename(r.a, TextFromPath(path).c_str(), kBlock) != ARCHIVE_OK) {
    listing.failure = "the archive cannot be opened: " + r.Error();
    return;
  }
  int position = 0;
  bool stop = false;
  Walk(r, "", SingleName(TextFromPath(path.filename())), visit, listing, position, stop);
}

#endif

}  // namespace vorlip
