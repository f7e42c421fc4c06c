// Reading archives through libarchive: the formats ArchiveFormatsRead()
// names and every compression it knows, a compressed single file (.gz, .bz2, .xz ...) as an archive of one
// member named after the file.  Members are inflated one at a time into
// memory, never past the 32 MiB an image can be, and an archive inflates
// only so much in all; an archive inside an archive is read one level
// deep, and one deeper is refused with a reason.  The archive is read
// through the descriptor it was told an archive by.
// Without libarchive (the Windows cross build) the common archives are
// still recognised by their signatures, so that the build can say it does
// not read them.
#include "archives/archive_reader.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include "image/image.h"
#include "state/file_path.h"

#ifdef VORLIP_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorlip {

namespace {

// Whether the open file `f` starts as an archive or a compressed file of a
// kind libarchive reads: by the first bytes of each (and the volume
// descriptor of a CD image).  Without libarchive (the Windows cross build)
// this is how an archive is told, so that the build can say it does not
// read them.
bool HasArchiveSignature(std::FILE* f) {
  std::array<unsigned char, 264> b{};
  std::array<unsigned char, 5> volume{};
  const std::size_t n = PeekFile(f, b.data(), b.size());
  const std::size_t v = n == b.size() ? PeekFile(f, volume.data(), volume.size(), 0x8001) : 0;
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

bool IsArchive(const std::filesystem::path& path) { return OpenPath(path).archive; }

#ifndef VORLIP_HAVE_LIBARCHIVE

bool ArchivesAreRead() { return false; }
std::string ArchiveFormatsRead() { return ""; }

OpenedPath OpenPath(const std::filesystem::path& path) {
  OpenedPath opened;
  opened.file.reset(OpenRegularFile(path, opened.reason));
  if (opened.file && HasArchiveSignature(opened.file.get())) {
    opened.archive = true;
    opened.file.reset();
  }
  return opened;
}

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

// What one archive may inflate in all, its members, the ones passed over
// and those of the archives inside it together: 64 times its size, and at
// least 256 MiB.  A member of a few bytes that inflates to
// gigabytes would otherwise hold the run for minutes.
constexpr long long kInflatedPerByte = 64;
constexpr long long kInflatedLeast = 256LL << 20;

struct Budget {
  long long limit = kInflatedLeast;
  long long used = 0;
  bool Spend(long long n) {
    used += n;
    return used <= limit;
  }
};

Budget BudgetFor(long long archiveSize) {
  Budget b;
  if (archiveSize > kInflatedLeast / kInflatedPerByte) b.limit = archiveSize * kInflatedPerByte;
  return b;
}

std::string BudgetReason(const Budget& b, const std::string& from) {
  return "not read from " + from + " on: the archive inflates past " + std::to_string(b.limit >> 20) +
         " MiB, the most read of an archive of its size (64 times its size, at least 256 MiB)";
}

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
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  std::string Error() const {
    const char* e = archive_error_string(a);
    return e && *e ? e : "the archive cannot be read";
  }
};

// Opens `r` on the open file `f` from its start: the descriptor the file
// was told an archive by, never its name again.
bool OpenOn(Reader& r, std::FILE* f) {
  if (::lseek(::fileno(f), 0, SEEK_SET) != 0) return false;
  return archive_read_open_fd(r.a, ::fileno(f), kBlock) == ARCHIVE_OK;
}

// Whether what `r` opened is an archive: a format of its own, or a single
// file behind a compression.  Its first header has been read.
bool OpenedAnArchive(const Reader& r) {
  const int format = archive_format(r.a) & ARCHIVE_FORMAT_BASE_MASK;
  if (format == ARCHIVE_FORMAT_MTREE || format == ARCHIVE_FORMAT_EMPTY) return false;
  if (format == ARCHIVE_FORMAT_RAW) return archive_filter_count(r.a) > 1;
  return format != 0;
}

// A member that holds a file: a regular file, or one with no type at all
// (GNU ar writes its members' modes without the type bits).
bool IsFileEntry(archive_entry* e) {
  const auto type = archive_entry_filetype(e);
  return type == AE_IFREG || type == 0;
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

enum class Data { Read, TooLarge, Damaged, Lost, OverBudget };

// The data of the entry whose header `r` has just read, never more than
// the cap kept; with no `bytes`, read through and let go.  What is
// inflated is spent from `budget`, also past the cap.  Lost: the archive
// cannot be read on after it.
Data ReadData(Reader& r, std::vector<std::uint8_t>* bytes, Budget& budget) {
  if (bytes) bytes->clear();
  bool tooLarge = false;
  std::array<std::uint8_t, kBlock> block;
  la_ssize_t n;
  while ((n = archive_read_data(r.a, block.data(), block.size())) > 0) {
    if (!budget.Spend(n)) return Data::OverBudget;
    if (!bytes || tooLarge) continue;
    if (bytes->size() + static_cast<std::size_t>(n) > kLargestMember) {
      tooLarge = true;
      std::vector<std::uint8_t>().swap(*bytes);
      continue;
    }
    bytes->insert(bytes->end(), block.begin(), block.begin() + n);
  }
  if (n == ARCHIVE_FATAL) return Data::Lost;
  if (n < 0) return Data::Damaged;
  return tooLarge ? Data::TooLarge : Data::Read;
}

// Passes over the data of the entry whose header `r` has just read: a zip
// or a CD image seeks past it; a stream is inflated, within the budget.
Data PassOver(Reader& r, Budget& budget) {
  const int format = archive_format(r.a) & ARCHIVE_FORMAT_BASE_MASK;
  if (format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_ISO9660)
    return archive_read_data_skip(r.a) < ARCHIVE_WARN ? Data::Lost : Data::Read;
  const Data d = ReadData(r, nullptr, budget);
  return d == Data::Damaged ? Data::Read : d;  // the next header passes over what is left of it
}

std::string TooLargeReason() {
  return "it inflates past the " + std::to_string(kLargestImage >> 20) + " MiB an image can be; not read";
}

// Walks the members of the archive `r` has opened.  `within`: empty for
// the file named on the command line or in the dialog, else the name of the
// member of it that is an archive too, whose header is the `top`-th of the
// file's.  `single`: the name of the one member of a compressed single file.
void Walk(Reader& r, const std::string& within, int top, const std::string& single, const MemberVisit& visit,
          ArchiveListing& listing, int& position, bool& stop, Budget& budget) {
  archive_entry* e = nullptr;
  const auto overBudget = [&](const std::string& from) {
    listing.failure = BudgetReason(budget, from);
    stop = true;
  };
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
    const bool lone = (archive_format(r.a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW;
    const std::string name = lone ? single : within.empty() ? MemberName(e, single) : within + "/" + MemberName(e, single);
    if (!IsFileEntry(e)) {
      if (PassOver(r, budget) == Data::OverBudget) return overBudget(name);
      continue;
    }
    std::vector<std::uint8_t> bytes;
    switch (ReadData(r, &bytes, budget)) {
      case Data::Read: break;
      case Data::TooLarge: listing.refused.push_back({name, TooLargeReason()}); continue;
      case Data::Damaged: listing.refused.push_back({name, "its data is damaged: " + r.Error()}); continue;
      case Data::OverBudget: return overBudget(name);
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
      Walk(inner, name, ordinal, name, visit, listing, position, stop, budget);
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

std::string DataReason(Data d, const Reader& r, const Budget& budget) {
  switch (d) {
    case Data::Read: return "";
    case Data::TooLarge: return TooLargeReason();
    case Data::OverBudget: return BudgetReason(budget, "here");
    case Data::Damaged:
    case Data::Lost: break;
  }
  return "its data is damaged: " + r.Error();
}

// Reads the header of the `ordinal`-th entry of what `r` has opened,
// passing over the data of the entries before it.
bool SkipTo(Reader& r, int ordinal, Budget& budget, std::string& reason) {
  archive_entry* e = nullptr;
  for (int k = 0; k <= ordinal; ++k) {
    const int got = archive_read_next_header(r.a, &e);
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
      reason = got == ARCHIVE_EOF ? "the image is no longer in the archive" : "the archive is damaged: " + r.Error();
      return false;
    }
    if (k == ordinal) break;
    if (const Data d = PassOver(r, budget); d != Data::Read) {
      reason = d == Data::OverBudget ? BudgetReason(budget, "here") : "the archive is damaged: " + r.Error();
      return false;
    }
  }
  return true;
}

bool ReadPlaced(Reader& r, int ordinal, std::vector<std::uint8_t>& bytes, Budget& budget, std::string& reason) {
  if (!SkipTo(r, ordinal, budget, reason)) return false;
  const Data d = ReadData(r, &bytes, budget);
  reason = DataReason(d, r, budget);
  return d == Data::Read;
}

// Size and time of the open file, to see that it changed.
struct Stamp {
  long long size = -1;
  long long seconds = 0, nanoseconds = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(std::FILE* f) {
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0) return {};
  return {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
          static_cast<long long>(st.st_mtim.tv_nsec)};
}

// One archive file, opened once (by OpenPath, or when first asked for):
// the listing and every read of a member go through its descriptor, one
// at a time.  Its members are read in the order of their places, as
// extract asks for them: the reader stays open between two reads and is
// opened again only for a member before the last one read, so that a run
// over an archive of many images reads it about once, not once per image.
// The last archive member that is an archive itself is kept for the images
// inside it.
class OpenedArchive {
 public:
  explicit OpenedArchive(OpenedFile file) : file_(std::move(file)) {}

  void List(const std::string& single, const MemberVisit& visit, ArchiveListing& listing) {
    std::lock_guard<std::mutex> hold(lock_);
    Forget();
    Reader r;
    if (!OpenOn(r, file_.get())) {
      listing.failure = "the archive cannot be opened: " + r.Error();
      return;
    }
    int position = 0;
    bool stop = false;
    Budget budget = BudgetFor(StampOf(file_.get()).size);
    Walk(r, "", -1, single, visit, listing, position, stop, budget);
  }

  bool Read(MemberPlace place, std::vector<std::uint8_t>& bytes, std::string& reason) {
    std::lock_guard<std::mutex> hold(lock_);
    // A file that has changed since it was read is read again from its start.
    if (const Stamp now = StampOf(file_.get()); now != stamp_) {
      Forget();
      stamp_ = now;
    }
    if (place.inner < 0) return ReadTop(place.top, bytes, reason);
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
    Budget budget = BudgetFor(stamp_.size);
    return ReadPlaced(inner, place.inner, bytes, budget, reason);
  }

 private:
  void Forget() {
    reader_.reset();
    kept_.clear();
    outer_.reset();
    outerTop_ = -1;
  }

  bool ReadTop(int top, std::vector<std::uint8_t>& bytes, std::string& reason) {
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
      reader_ = std::make_unique<Reader>();
      budget_ = BudgetFor(stamp_.size);
      ordinal_ = -1;
      if (!OpenOn(*reader_, file_.get())) {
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
      Data data;
      if (top - ordinal_ <= kKeptMembers && IsFileEntry(e) && archive_entry_size_is_set(e) &&
          archive_entry_size(e) <= kLargestKept) {
        std::vector<std::uint8_t> passed;
        data = ReadData(*reader_, &passed, budget_);
        if (data == Data::Read) {
          if (kept_.size() >= kKeptMembers) kept_.pop_front();
          kept_.emplace_back(ordinal_, std::move(passed));
        }
        if (data == Data::Damaged || data == Data::TooLarge) data = Data::Read;  // the next header passes over the rest
      } else {
        data = PassOver(*reader_, budget_);
      }
      if (data != Data::Read) {
        reason = data == Data::OverBudget ? BudgetReason(budget_, "here") : "the archive is damaged: " + reader_->Error();
        reader_.reset();
        return false;
      }
    }
    const Data d = ReadData(*reader_, &bytes, budget_);
    if (d == Data::Read) return true;
    reason = DataReason(d, *reader_, budget_);
    reader_.reset();
    return false;
  }

  static constexpr int kKeptMembers = 12;
  static constexpr la_int64_t kLargestKept = 4 << 20;

  OpenedFile file_;
  std::mutex lock_;
  Stamp stamp_;
  std::deque<std::pair<int, std::vector<std::uint8_t>>> kept_;
  std::unique_ptr<Reader> reader_;
  Budget budget_;
  int ordinal_ = -1;  // the last entry whose header reader_ has read
  std::shared_ptr<const std::vector<std::uint8_t>> outer_;
  int outerTop_ = -1;
};

// The archives opened lately, the latest last, each by the name it was
// opened by; a few dozen at most (each holds a descriptor).
constexpr std::size_t kArchivesKept = 32;
std::mutex archivesLock;
std::vector<std::pair<std::string, std::shared_ptr<OpenedArchive>>> archivesKept;

void Keep(const std::string& key, std::shared_ptr<OpenedArchive> opened) {
  std::lock_guard<std::mutex> hold(archivesLock);
  for (auto it = archivesKept.begin(); it != archivesKept.end(); ++it)
    if (it->first == key) {
      archivesKept.erase(it);
      break;
    }
  if (archivesKept.size() >= kArchivesKept) archivesKept.erase(archivesKept.begin());
  archivesKept.emplace_back(key, std::move(opened));
}

// The archive opened by the name `path`; opened now when it is not kept
// (null, with the reason, when that fails).
std::shared_ptr<OpenedArchive> ArchiveAt(const std::filesystem::path& path, std::string& reason) {
  const std::string key = TextFromPath(path);
  {
    std::lock_guard<std::mutex> hold(archivesLock);
    for (auto it = archivesKept.begin(); it != archivesKept.end(); ++it)
      if (it->first == key) {
        auto found = it->second;
        archivesKept.erase(it);
        archivesKept.emplace_back(key, found);
        return found;
      }
  }
  OpenedFile file(OpenRegularFile(path, reason));
  if (!file) return nullptr;
  auto opened = std::make_shared<OpenedArchive>(std::move(file));
  Keep(key, opened);
  return opened;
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

OpenedPath OpenPath(const std::filesystem::path& path) {
  OpenedPath opened;
  opened.file.reset(OpenRegularFile(path, opened.reason));
  // Only a file that starts as an archive is shown to libarchive.
  if (!opened.file || !HasArchiveSignature(opened.file.get())) return opened;
  Reader r;
  bool archive = true;  // a damaged archive is still an archive, so that it is reported as one
  if (OpenOn(r, opened.file.get())) {
    archive_entry* e = nullptr;
    const int got = archive_read_next_header(r.a, &e);
    if (got == ARCHIVE_OK || got == ARCHIVE_WARN) archive = OpenedAnArchive(r);
  }
  if (!archive) {
    std::fseek(opened.file.get(), 0, SEEK_SET);
    return opened;
  }
  opened.archive = true;
  Keep(TextFromPath(path), std::make_shared<OpenedArchive>(std::move(opened.file)));
  return opened;
}

void WalkArchive(const std::filesystem::path& path, const MemberVisit& visit, ArchiveListing& listing) {
  std::string reason;
  const std::shared_ptr<OpenedArchive> opened = ArchiveAt(path, reason);
  if (!opened) {
    listing.failure = "the archive cannot be opened: " + reason;
    return;
  }
  opened->List(SingleName(TextFromPath(path.filename())), visit, listing);
}

bool ReadArchiveMember(const std::filesystem::path& path, MemberPlace place, std::vector<std::uint8_t>& bytes,
                       std::string& reason) {
  const std::shared_ptr<OpenedArchive> opened = ArchiveAt(path, reason);
  if (!opened) {
    reason = "the archive cannot be opened: " + reason;
    return false;
  }
  return opened->Read(place, bytes, reason);
}

#endif

}  // namespace vorlip
