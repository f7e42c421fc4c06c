// Reading archives through libarchive: the formats ArchiveFormatsRead()
// names and every compression it knows, a compressed single file (.gz, .bz2, .xz ...) as an archive of one
// member named after the file.  Members are inflated one at a time into
// memory, never past the 32 MiB an image can be; an archive inside an
// archive is read one level deep, and one deeper is refused with a reason.
// Without libarchive (the Windows cross build) the common archives are
// still recognised by their signatures, so that the build can say it does
// not read them.
#include "archives/archive_reader.h"

#include <array>
#include <deque>
#include <memory>
#include <mutex>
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

// Whether the file starts as an archive or a compressed file of a kind
// libarchive reads: by the first bytes of each (and the volume descriptor
// of a CD image).  Without libarchive (the Windows cross build) this is how
// an archive is told, so that the build can say it does not read them.
bool HasArchiveSignature(const std::filesystem::path& path) {
  std::array<unsigned char, 264> b{};
  std::array<unsigned char, 5> volume{};
  std::size_t n = 0, v = 0;
#ifdef _WIN32
  if (std::FILE* f = ::_wfopen(path.c_str(), L"rb")) {
#else
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
#endif
    n = std::fread(b.data(), 1, b.size(), f);
    if (n == b.size() && std::fseek(f, 0x8001, SEEK_SET) == 0) v = std::fread(volume.data(), 1, volume.size(), f);
    std::fclose(f);
  }
  const auto at = [&](std::size_t offset, const char* s, std::size_t len) {
    return n >= offset + len && std::memcmp(b.data() + offset, s, len) == 0;
  };
  const auto starts = [&](const char* s, std::size_t len) { return at(0, s, len); };
  return starts("PK\3\4", 4) || starts("PK\5\6", 4) || starts("\x1F\x8B", 2) || starts("BZh", 3) ||
         starts("\xFD" "7zXZ\0", 6) || starts("7z\xBC\xAF\x27\x1C", 6) || starts("Rar!\x1A\x07", 6) ||
         starts("\x28\xB5\x2F\xFD", 4) || starts("\x04\x22\x4D\x18", 4) || starts("MSCF", 4) ||
         starts("\x1F\x9D", 2) || starts("LZIP", 4) || starts("\x5D\0\0", 3) || starts("!<arch>\n", 8) ||
         starts("070707", 6) || starts("070701", 6) || starts("070702", 6) || starts("\xC7\x71", 2) ||
         starts("\x71\xC7", 2) || (at(2, "-l", 2) && at(6, "-", 1)) || at(257, "ustar", 5) ||
         (v == volume.size() && std::memcmp(volume.data(), "CD001", 5) == 0);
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

bool ReadArchiveMember(const std::filesystem::path&, MemberPlace, std::vector<std::uint8_t>&, std::string& reason) {
  reason = kArchivesNotBuilt;
  return false;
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
    // The formats one by one rather than all of them: the XML-based ones
    // would bring libxml2 and its Unicode tables into the program.
    archive_read_support_format_7zip(a);
    archive_read_support_format_ar(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_zip(a);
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

enum class Data { Read, TooLarge, Damaged, Lost };

// The data of the entry whose header `r` has just read, never more than
// the cap.  Lost: the archive cannot be read on after it.
Data ReadData(Reader& r, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::array<std::uint8_t, kBlock> block;
  la_ssize_t n;
  while ((n = archive_read_data(r.a, block.data(), block.size())) > 0) {
    if (bytes.size() + static_cast<std::size_t>(n) > kLargestMember) return Data::TooLarge;
    bytes.insert(bytes.end(), block.begin(), block.begin() + n);
  }
  if (n == ARCHIVE_FATAL) return Data::Lost;
  return n < 0 ? Data::Damaged : Data::Read;
}

std::string TooLargeReason() {
  return "it inflates past the " + std::to_string(kLargestImage >> 20) + " MiB an image can be; not read";
}

// Walks the members of the archive `r` has opened.  `within`: empty for
// the file named on the command line or in the dialog, else the name of the
// member of it that is an archive too, whose header is the `top`-th of the
// file's.  `single`: the name of the one member of a compressed single file.
void Walk(Reader& r, const std::string& within, int top, const std::string& single, const MemberVisit& visit,
          ArchiveListing& listing, int& position, bool& stop) {
  archive_entry* e = nullptr;
  for (int ordinal = 0;; ++ordinal) {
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
    switch (ReadData(r, bytes)) {
      case Data::Read: break;
      case Data::TooLarge: listing.refused.push_back({name, TooLargeReason()}); continue;
      case Data::Damaged: listing.refused.push_back({name, "its data is damaged: " + r.Error()}); continue;
      case Data::Lost:
        listing.refused.push_back({name, "its data is damaged: " + r.Error()});
        if (within.empty()) listing.failure = "the archive is damaged from " + name + " on";
        return;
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
      Walk(inner, name, ordinal, name, visit, listing, position, stop);
      if (stop) return;
      continue;
    }
    const MemberPlace place = within.empty() ? MemberPlace{ordinal, -1} : MemberPlace{top, ordinal};
    if (!visit(name, bytes, position++, place)) {
      stop = true;
      return;
    }
  }
}

// Reads the header of the `ordinal`-th entry of what `r` has opened,
// passing over the data of the entries before it without inflating what
// the format lets it pass over.
bool SkipTo(Reader& r, int ordinal, std::string& reason) {
  archive_entry* e = nullptr;
  for (int k = 0; k <= ordinal; ++k) {
    const int got = archive_read_next_header(r.a, &e);
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
      reason = got == ARCHIVE_EOF ? "the image is no longer in the archive" : "the archive is damaged: " + r.Error();
      return false;
    }
    if (k < ordinal && archive_read_data_skip(r.a) < ARCHIVE_WARN) {
      reason = "the archive is damaged: " + r.Error();
      return false;
    }
  }
  return true;
}

bool ReadPlaced(Reader& r, int ordinal, std::vector<std::uint8_t>& bytes, std::string& reason) {
  if (!SkipTo(r, ordinal, reason)) return false;
  switch (ReadData(r, bytes)) {
    case Data::Read: return true;
    case Data::TooLarge: reason = TooLargeReason(); return false;
    case Data::Damaged:
    case Data::Lost: reason = "its data is damaged: " + r.Error(); return false;
  }
  return false;
}

}  // namespace

bool ArchivesAreRead() { return true; }

std::string ArchiveFormatsRead() {
  // Asked of libarchive once: each call of its version details builds the
  // text anew in memory it never gives back.
  static const std::string formats = "zip, 7z, tar, cpio, ar, iso9660, lha, cab and rar, through " +
                                     std::string(archive_version_details()) +
                                     "; each compressed or alone: gzip, bzip2, xz, lzma, lzip, zstd, lz4, compress";
  return formats;
}

bool IsArchive(const std::filesystem::path& path) {
  // Only a file that starts as an archive is shown to libarchive, so that a
  // run over disk images never loads it.
  if (!HasArchiveSignature(path)) return false;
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
  Walk(r, "", -1, SingleName(TextFromPath(path.filename())), visit, listing, position, stop);
}

namespace {

// The members of one archive read in the order of their places, as extract
// asks for them: the archive stays open between two reads and is opened
// again only for a member before the last one read, so that a run over an
// archive of many images reads it about once, not once per image.  The
// last archive member that is an archive itself is kept for the images
// inside it.
class Sequence {
 public:
  explicit Sequence(std::filesystem::path path) : path_(std::move(path)) {}

  bool Read(MemberPlace place, std::vector<std::uint8_t>& bytes, std::string& reason) {
    std::lock_guard<std::mutex> hold(lock_);
    if (place.inner < 0) return ReadTop(place.top, bytes, reason);
    std::error_code ec;
    if (outer_ && (std::filesystem::file_size(path_, ec) != size_ || std::filesystem::last_write_time(path_, ec) != time_))
      outer_.reset();
    if (!outer_ || outerTop_ != place.top) {
      outer_.reset();
      auto outer = std::make_shared<std::vector<std::uint8_t>>();
      if (!ReadTop(place.top, *outer, reason)) return false;
      outer_ = std::move(outer);
      outerTop_ = place.top;
    }
    Reader inner;
    if (archive_read_open_memory(inner.a, outer_->data(), outer_->size()) != ARCHIVE_OK) {
      reason = "the archive inside cannot be read: " + inner.Error();
      return false;
    }
    return ReadPlaced(inner, place.inner, bytes, reason);
  }

 private:
  bool ReadTop(int top, std::vector<std::uint8_t>& bytes, std::string& reason) {
    // A file that has changed since it was opened is opened again.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    const auto time = std::filesystem::last_write_time(path_, ec);
    if (reader_ && (size != size_ || time != time_)) {
      reader_.reset();
      kept_.clear();
    }
    // A member passed over a moment ago, for a worker that asks late.
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->first == top) {
        bytes = std::move(it->second);
        kept_.erase(it);
        return true;
      }
    if (!reader_ || top <= ordinal_) {
      kept_.clear();
      outer_.reset();
      size_ = size;
      time_ = time;
      reader_ = std::make_unique<Reader>();
      ordinal_ = -1;
      if (archive_read_open_filename(reader_->a, TextFromPath(path_).c_str(), kBlock) != ARCHIVE_OK) {
        reason = "the archive cannot be opened: " + reader_->Error();
        reader_.reset();
        return false;
      }
    }
    // The entries from the one after the last read up to `top`; the last
    // few before it are kept, as the workers ask for images a little out
    // of order and a compressed stream cannot be read backwards.
    archive_entry* e = nullptr;
    while (ordinal_ < top) {
      const int got = archive_read_next_header(reader_->a, &e);
      ++ordinal_;
      if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
        reason = got == ARCHIVE_EOF ? "the image is no longer in the archive" : "the archive is damaged: " + reader_->Error();
        reader_.reset();
        return false;
      }
      if (ordinal_ == top) break;
      if (top - ordinal_ <= kKeptMembers && archive_entry_filetype(e) == AE_IFREG && archive_entry_size_is_set(e) &&
          archive_entry_size(e) <= kLargestKept) {
        std::vector<std::uint8_t> passed;
        const Data data = ReadData(*reader_, passed);
        if (data == Data::Read) {
          if (kept_.size() >= kKeptMembers) kept_.pop_front();
          kept_.emplace_back(ordinal_, std::move(passed));
        }
        if (data != Data::Lost) continue;  // the next header passes over what is left of it
        reason = "the archive is damaged: " + reader_->Error();
        reader_.reset();
        return false;
      }
      if (archive_read_data_skip(reader_->a) < ARCHIVE_WARN) {
        reason = "the archive is damaged: " + reader_->Error();
        reader_.reset();
        return false;
      }
    }
    switch (ReadData(*reader_, bytes)) {
      case Data::Read: return true;
      case Data::TooLarge: reason = TooLargeReason(); break;
      case Data::Damaged:
      case Data::Lost: reason = "its data is damaged: " + reader_->Error(); break;
    }
    reader_.reset();
    return false;
  }

  static constexpr int kKeptMembers = 12;
  static constexpr la_int64_t kLargestKept = 4 << 20;
  std::deque<std::pair<int, std::vector<std::uint8_t>>> kept_;

  std::filesystem::path path_;
  std::mutex lock_;
  std::unique_ptr<Reader> reader_;
  int ordinal_ = -1;  // the last entry whose header reader_ has read
  std::uintmax_t size_ = 0;
  std::filesystem::file_time_type time_{};
  std::shared_ptr<const std::vector<std::uint8_t>> outer_;
  int outerTop_ = -1;
};

// The archives read lately, the latest last; a few at most.
constexpr std::size_t kSequencesKept = 4;
std::mutex sequencesLock;
std::vector<std::pair<std::string, std::shared_ptr<Sequence>>> sequences;

std::shared_ptr<Sequence> SequenceOf(const std::filesystem::path& path) {
  const std::string key = TextFromPath(path);
  std::lock_guard<std::mutex> hold(sequencesLock);
  for (auto it = sequences.begin(); it != sequences.end(); ++it)
    if (it->first == key) {
      auto found = it->second;
      sequences.erase(it);
      sequences.emplace_back(key, found);
      return found;
    }
  if (sequences.size() >= kSequencesKept) sequences.erase(sequences.begin());
  sequences.emplace_back(key, std::make_shared<Sequence>(path));
  return sequences.back().second;
}

}  // namespace

bool ReadArchiveMember(const std::filesystem::path& path, MemberPlace place, std::vector<std::uint8_t>& bytes,
                       std::string& reason) {
  return SequenceOf(path)->Read(place, bytes, reason);
}

#endif

}  // namespace vorlip
