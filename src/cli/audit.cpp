// `audit [-r] [--json | --csv] [--files] IMAGE...`: one row per image (its
// container, the reading that listed it, the directory layout, its files,
// the other records listed, its damaged sectors and the files that hold
// them, the outcome and why), with --files one row per file (its name,
// size, kind and the SHA-256 of its whole sectors as a copy gathers them),
// then the images that are byte for byte the same and the files of the
// same SHA-256 on more than one image.  Nothing is written but the report.
//
// Of images that are the same only the first counts for the files they
// share; identical images are reported as such instead.  Empty files are
// never taken for shared ones.
//
// The images are read on the worker pool and reported in their order.  Of
// an image the report keeps its row, and of each of its files with bytes
// the digest and the name (for the files shared); the rows of the files
// are printed as the image is reported (with --json and --csv they are
// held in a temporary file until the rows of the images are out).  So the
// memory of a run holds its workers' images and a few dozen bytes a file.
#include "cli/audit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "archives/archives.h"
#include "cli/console_window.h"
#include "cli/entry_bytes.h"
#include "cli/image_inputs.h"
#include "cli/ordered_workers.h"
#include "cli/progress_line.h"
#include "cli/listing_output.h"
#include "cli/print.h"
#include "cli/text.h"
#include "cli/trust_output.h"
#include "commands/commands.h"
#include "commands/failure_reasons.h"
#include "dos/dos.h"
#include "dos/entry_class.h"
#include "state/file_path.h"
#include "image/image.h"
#include "state/sha256.h"

namespace vorlip::cli {

namespace {

constexpr int kCpmLayout = 1;  // a CP/M directory (32-byte entries of its own family)

using Digest = std::array<std::uint8_t, 32>;

// Filled by AuditImage in one of two ways: size, bytes, kind and digest together, or `error` with
// the digest left empty. The report writers rely on this and take an empty `sha256` as the sign of
// a file that was not read.
struct FileRow {
  std::string name;  // as the window shows it (NAME/EXT), Latin-1
  std::optional<long long> size;  // the entry's exact size
  long long bytes = 0;            // whole sectors gathered
  std::optional<std::string> kind;
  std::string sha256;  // of the bytes gathered; empty when they cannot be read
  std::string error;   // why not
};

// What the report keeps of an image.
struct ImageRow {
  std::string image;
  std::string sha256;  // of the image file; empty when it cannot be read
  long long size = 0;
  std::string container;
  std::string reading;
  int layout = 0;  // entry size of the directory read, 0: none, kCpmLayout: CP/M
  int files = 0, others = 0, damagedFiles = 0;
  std::size_t damagedSectors = 0;
  OpenOutcome outcome = OpenOutcome::Listed;
  bool noDirectory = false;
  std::string reason;

  bool ListedFully() const { return outcome == OpenOutcome::Listed; }
};

// A file with bytes, for finding the files shared.
struct FileDigest {
  Digest digest;
  std::uint32_t bytes;  // an image holds at most 32 MiB
  std::string name;     // Latin-1
};

// One image as a worker leaves it for the report.
struct Job {
  ImageRow row;
  std::vector<FileDigest> digests;
  std::string fileRows;  // its files' rows as printed (with --files)
};

std::string ReadDigest(std::FILE* f, long long& size) {
  Sha256 sha;
  std::vector<std::uint8_t> chunk(1 << 16);
  long long total = 0;
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), f)) > 0;) {
    sha.Update(chunk.data(), got);
    total += static_cast<long long>(got);
  }
  if (std::ferror(f)) return "";
  size = total;
  return HexOfDigest(sha.Finish());
}

std::string FileSha256(const std::string& path, long long& size) {
  std::string why;
  std::FILE* f = OpenImageFile(PathFromText(path), why);
  if (!f) return "";
  const std::string hex = ReadDigest(f, size);
  std::fclose(f);
  return hex;
}

void AuditImage(const Input& in, Job& job, void (*fileRow)(const ImageRow&, const FileRow&, std::string&), bool files) {
  ImageRow& row = job.row;
  row.image = in.path;
  if (!in.refusal.empty()) {
    row.outcome = OpenOutcome::OpenError;
    row.reason = in.refusal;
    return;
  }
  ConsoleWindow w(in.path, ".", false, false);
  State s;
  std::string why;
  if (!in.archive.empty() && !GiveArchivedImage(s, PathFromText(in.archive), in.member, in.path, why)) {
    row.outcome = OpenOutcome::OpenError;
    row.reason = why;
    return;
  }
  OpenResult open = OpenCommand(s, w);
  ReportNoDirectory(open, false);
  row.outcome = open.outcome;
  row.noDirectory = open.noDirectory;
  row.reason = OpenReason(s, in.path, open, w.Messages());
  // Hashed once the Open command has read it: a file it cannot open is not read here either.
  if (s.archivedBytes) {
    row.size = static_cast<long long>(s.archivedBytes->size());
    row.sha256 = Sha256Hex(s.archivedBytes->data(), s.archivedBytes->size());
  } else if (open.outcome != OpenOutcome::OpenError) {
    row.sha256 = FileSha256(in.path, row.size);
  }
  row.container = s.filetype;
  row.reading = open.reading;
  const bool listed = open.outcome == OpenOutcome::Listed || open.outcome == OpenOutcome::PartialListing ||
                      open.outcome == OpenOutcome::NoDirectory;
  if (!listed && s.List1.ListCount() == 0) return;
  row.layout = s.cpm ? kCpmLayout : s.dir48flag == 1 ? 48 : 32;
  SoundnessMap soundness;
  row.damagedSectors = DamagedSectors(s, &soundness).size();
  for (int i = 0; i < s.List1.ListCount(); ++i) {
    const EntryCheck check = CheckListedEntry(s, s.List1.ItemData(i), s.List2.ItemData(i), &soundness);
    if (check.kind != EntryClass::File) {
      ++row.others;
      continue;
    }
    ++row.files;
    if (check.damaged > 0) ++row.damagedFiles;
    FileRow file;
    file.name = ShownName(s.List1.Text(i));
    EntryBytes bytes = ReadEntryBytes(s, i);
    if (bytes.read) {
      file.size = bytes.size;
      file.bytes = static_cast<long long>(bytes.bytes.size());
      Sha256 sha;
      sha.Update(bytes.bytes.data(), bytes.bytes.size());
      const Digest digest = sha.Finish();
      if (files) {
        file.kind = KindName(KindOnDisk(s, KindOfBytes(FileBytes(bytes.bytes).first(bytes.ExactLength()))));
        file.sha256 = HexOfDigest(digest);
      }
      if (file.bytes > 0) job.digests.push_back({digest, static_cast<std::uint32_t>(file.bytes), file.name});
    } else {
      file.error = bytes.error;
    }
    if (files) fileRow(row, file, job.fileRows);
  }
}

// The files of one digest on more than one image (the first of identical
// images standing for them all), in the order their digests are first met;
// empty files, alike everywhere, are left out.  Kept compact: each digest
// once, and per file with bytes the digest's number, the image's and the
// name, in blocks that never move.
class SharedFiles {
 public:
  SharedFiles() : seed_(std::random_device{}()) {}

  void Add(std::uint32_t image, std::vector<FileDigest>& files) {
    for (FileDigest& f : files) {
      const std::uint32_t id = IdOf(f.digest, f.bytes, image);
      places_.push_back({id, image, static_cast<std::uint32_t>(names_.size()), static_cast<std::uint8_t>(f.name.size())});
      names_.insert(names_.end(), f.name.begin(), f.name.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(f.name.size(), 255)));
    }
    std::vector<FileDigest>().swap(files);
  }

  struct Place {
    std::uint32_t image;
    std::string name;
  };
  struct Group {
    std::string sha256;
    long long bytes;
    std::vector<Place> places;
  };

  // Puts the places of each shared digest together; Add is not called after.
  void Finish() {
    std::vector<std::uint32_t> start(digests_.size() + 1, 0);
    for (std::size_t id = 0; id < digests_.size(); ++id)
      start[id + 1] = start[id] + (digests_[id].several ? digests_[id].count : 0);
    grouped_.assign(start.back(), 0);
    for (std::uint32_t p = 0; p < places_.size(); ++p) {
      const std::uint32_t id = places_[p].id;
      if (digests_[id].several) grouped_[start[id]++] = p;
    }
    for (std::size_t id = 0; id < digests_.size(); ++id)
      if (digests_[id].several) ++count_;
  }

  std::size_t Count() const { return count_; }

  // The groups, from the first met to the last, each given to `each` in turn.
  template <class Each>
  void ForEach(Each each) const {
    std::size_t at = 0;
    for (const Unique& d : digests_) {
      if (!d.several) continue;
      Group g{HexOfDigest(d.digest), d.bytes, {}};
      for (std::uint32_t k = 0; k < d.count; ++k, ++at) {
        const Entry& e = places_[grouped_[at]];
        g.places.push_back({e.image, std::string(names_.begin() + e.nameAt, names_.begin() + e.nameAt + e.nameLength)});
      }
      each(g);
    }
  }

 private:
  struct Entry {
    std::uint32_t id, image, nameAt;
    std::uint8_t nameLength;
  };
  struct Unique {
    Digest digest;
    std::uint32_t bytes, firstImage, count;
    bool several;
  };

  // The digest's number, a new one for a digest not met before.  Open
  // addressing over the digests' numbers; where a digest goes depends on a
  // key of this run, so that no image can be made to crowd one place.
  std::uint32_t IdOf(const Digest& digest, std::uint32_t bytes, std::uint32_t image) {
    if ((digests_.size() + 1) * 2 > slots_.size()) Grow();
    for (std::size_t slot = Slot(digest);; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot] == 0) {
        slots_[slot] = static_cast<std::uint32_t>(digests_.size() + 1);
        digests_.push_back({digest, bytes, image, 1, false});
        return static_cast<std::uint32_t>(digests_.size() - 1);
      }
      Unique& d = digests_[slots_[slot] - 1];
      if (d.digest == digest) {
        ++d.count;
        d.several = d.several || d.firstImage != image;
        return slots_[slot] - 1;
      }
    }
  }
  std::size_t Slot(const Digest& digest) const {
    std::uint64_t key;
    std::memcpy(&key, digest.data(), sizeof key);
    return static_cast<std::size_t>(((key ^ seed_) * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void Grow() {
    const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
    shift_ = 64;
    for (std::size_t n = size; n > 1; n >>= 1) --shift_;
    slots_.assign(size, 0);
    for (std::size_t id = 0; id < digests_.size(); ++id) {
      std::size_t slot = Slot(digests_[id].digest);
      while (slots_[slot] != 0) slot = (slot + 1) & (size - 1);
      slots_[slot] = static_cast<std::uint32_t>(id + 1);
    }
  }

  std::uint64_t seed_;
  int shift_ = 64;
  std::vector<std::uint32_t> slots_;
  std::deque<Unique> digests_;
  std::deque<Entry> places_;
  std::deque<char> names_;
  std::vector<std::uint32_t> grouped_;  // the places of each shared digest together
  std::size_t count_ = 0;
};

const char* LayoutText(int layout) { return layout == kCpmLayout ? "CP/M" : layout == 48 ? "48-byte entries" : layout == 32 ? "32-byte entries" : "no layout"; }

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

OpenResult Outcome(const ImageRow& r) {
  OpenResult open;
  open.outcome = r.outcome;
  return open;
}

// Text for standard output, written in large pieces as it grows.
class Output {
 public:
  ~Output() { Flush(); }
  std::string& text() { return text_; }
  void Add(const std::string& more) {
    text_ += more;
    if (text_.size() > (1u << 20)) Flush();
  }
  void Flush() {
    if (!text_.empty()) Out(text_);
    text_.clear();
  }

 private:
  std::string text_;
};

// The rows of the files while the rows of the images are still to come: in
// a temporary file, or in memory where none can be made.
class HeldRows {
 public:
  HeldRows() : file_(std::tmpfile()) {}
  ~HeldRows() {
    if (file_) std::fclose(file_);
  }
  HeldRows(const HeldRows&) = delete;
  HeldRows& operator=(const HeldRows&) = delete;

  void Add(const std::string& rows) {
    if (rows.empty()) return;
    if (file_ && std::fwrite(rows.data(), 1, rows.size(), file_) == rows.size()) return;
    if (file_) {
      // The disk is full: what was written so far comes back into memory.
      held_ = Read();
      std::fclose(file_);
      file_ = nullptr;
    }
    held_ += rows;
  }

  // Everything added, in order, to `out`.
  void CopyTo(Output& out) {
    if (!file_) {
      out.Add(held_);
      return;
    }
    out.Flush();
    std::fflush(file_);
    std::rewind(file_);
    std::vector<char> chunk(1 << 16);
    for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file_)) > 0;) Out(std::string(chunk.data(), got));
  }

 private:
  std::string Read() {
    std::string all;
    std::fflush(file_);
    std::rewind(file_);
    std::vector<char> chunk(1 << 16);
    for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file_)) > 0;) all.append(chunk.data(), got);
    return all;
  }
  std::FILE* file_;
  std::string held_;
};

// --- plain text ------------------------------------------------------------

std::string PlainImage(const ImageRow& r) {
  std::string line = PrintableFromUtf8(r.image) + ": ";
  if (r.container.empty()) return line + OpenVerdict(Outcome(r), 0) + ": " + r.reason;
  line += r.container + ", " + r.reading + " reading, " + LayoutText(r.layout) + ", " +
          Plural(r.files, "file", "files") + ", " + Plural(r.others, "other record", "other records") + ", " +
          Plural(static_cast<long long>(r.damagedSectors), "damaged sector", "damaged sectors") + " (" +
          Plural(r.damagedFiles, "file holds them", "files hold them") + "); " + OutcomeName(r.outcome);
  if (!r.reason.empty()) line += ": " + r.reason;
  return line;
}

void PlainFile(const ImageRow&, const FileRow& f, std::string& out) {
  out += "  " + PrintableFromLatin1(f.name) + "  ";
  if (f.sha256.empty())
    out += "not read: " + PrintableFromUtf8(f.error);
  else
    out += (f.size ? std::to_string(*f.size) : std::string("?")) + " bytes  " + *f.kind + "  " + f.sha256;
  out += "\n";
}

// --- JSON ------------------------------------------------------------------

void Key(std::string& out, const char* key) {
  // The key is written without escaping, so it has to be a plain literal with no quote or
  // backslash in it.
  out += "\"";
  out += key;
  out += "\": ";
}

// Writes one text member, with null standing for an empty text. `first` leaves out the comma and
// must be true for the first member of an object and no other.
void Text(std::string& out, const char* key, const std::string& utf8, bool first = false) {
  if (!first) out += ", ";
  Key(out, key);
  if (utf8.empty())
    out += "null";
  else
    AppendJsonString(out, ValidUtf8(utf8));
}

// Puts a comma before the member in every case, so it cannot be used for the first one of an
// object.
void Number(std::string& out, const char* key, long long n) {
  out += ", ";
  Key(out, key);
  out += std::to_string(n);
}

std::string JsonImage(const ImageRow& r) {
  std::string out = "{";
  Text(out, "image", r.image, true);
  Text(out, "sha256", r.sha256);
  Number(out, "size", r.size);
  Text(out, "container", r.container);
  Text(out, "reading", r.container.empty() ? "" : r.reading);
  out += ", \"layout\": " + (r.layout == kCpmLayout ? std::string("\"cpm\"") : r.layout ? std::to_string(r.layout) : std::string("null"));
  Number(out, "files", r.files);
  Number(out, "other_records", r.others);
  Number(out, "damaged_sectors", static_cast<long long>(r.damagedSectors));
  Number(out, "damaged_files", r.damagedFiles);
  Text(out, "outcome", OutcomeName(r.outcome));
  Text(out, "reason", r.reason);
  return out + "}";
}

// Each file's object follows a ", "; the first one of the report loses it.
void JsonFile(const ImageRow& r, const FileRow& f, std::string& out) {
  out += ", {";
  Text(out, "image", r.image, true);
  Text(out, "name", Utf8FromLatin1(f.name));
  out += ", \"size\": " + (f.size ? std::to_string(*f.size) : std::string("null"));
  Number(out, "bytes", f.bytes);
  Text(out, "kind", f.kind ? *f.kind : "");
  Text(out, "sha256", f.sha256);
  Text(out, "error", f.error);
  out += "}";
}

// --- CSV (RFC 4180: a field with a comma, a quote or a line end is quoted,
// its quotes doubled) --------------------------------------------------------

std::string Field(const std::string& text) {
  // A field without these characters goes out unchanged; otherwise a,"b" becomes "a,""b""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The place of a name here is the column number CsvReport uses, from 0 for record to 16 for
// same_as. A new column means changing this line, the count in CsvLine and any numbers after it.
constexpr const char* kCsvHeader =
    "record,image,container,reading,layout,files,other_records,damaged_sectors,damaged_files,outcome,reason,"
    "name,size,bytes,kind,sha256,same_as\r\n";

// One line of the 17 columns, from the given ones (by column number).
std::string CsvLine(const std::map<int, std::string>& fields) {
  std::string line;
  for (int c = 0; c < 17; ++c) {
    if (c) line += ",";
    // Columns not given stay empty but keep their comma, so each line has 16 separating commas
    // whatever its record kind.
    if (const auto it = fields.find(c); it != fields.end()) line += Field(it->second);
  }
  return line + "\r\n";
}

std::string CsvImage(const ImageRow& r) {
  std::map<int, std::string> f = {{0, "image"}, {1, PrintableFromUtf8(r.image)}, {9, OutcomeName(r.outcome)},
                                  {10, r.reason}, {15, r.sha256}};
  if (!r.container.empty()) {
    f[2] = r.container;
    f[3] = r.reading;
    f[5] = std::to_string(r.files);
    f[6] = std::to_string(r.others);
    f[7] = std::to_string(r.damagedSectors);
    f[8] = std::to_string(r.damagedFiles);
  }
  if (r.layout) f[4] = r.layout == kCpmLayout ? "cpm" : std::to_string(r.layout);
  return CsvLine(f);
}

void CsvFile(const ImageRow& r, const FileRow& file, std::string& out) {
  std::map<int, std::string> f = {{0, "file"}, {1, PrintableFromUtf8(r.image)}, {11, PrintableFromLatin1(file.name)},
                                  {13, std::to_string(file.bytes)}, {15, file.sha256}};
  if (file.size) f[12] = std::to_string(*file.size);
  if (file.kind) f[14] = *file.kind;
  if (!file.error.empty()) f[10] = file.error;
  out += CsvLine(f);
}

// The line of the whole run, after the images' lines.
std::string TotalLine(const std::vector<ImageRow>& rows, std::size_t identical, std::size_t shared) {
  long long files = 0, damaged = 0, fully = 0;
  for (const ImageRow& r : rows) {
    files += r.files;
    damaged += r.damagedFiles;
    fully += r.ListedFully() ? 1 : 0;
  }
  return "total: " + Plural(static_cast<long long>(rows.size()), "image", "images") + " (" + std::to_string(fully) +
         " listed fully), " + Plural(files, "file", "files") + " (" + std::to_string(damaged) + " damaged), " +
         Plural(static_cast<long long>(identical), "identical image", "identical images") + ", " +
         Plural(static_cast<long long>(shared), "file shared", "files shared") + "\n";
}

}  // namespace

int Audit(const Arguments& a) {
  const std::vector<Input> inputs = ImageInputs(a.operands, a.recursive);
  const bool plain = !a.json && !a.csv;
  void (*fileRow)(const ImageRow&, const FileRow&, std::string&) = a.json ? JsonFile : a.csv ? CsvFile : PlainFile;

  std::vector<Job> jobs(inputs.size());
  std::vector<ImageRow> rows;
  rows.reserve(inputs.size());
  std::vector<std::pair<std::size_t, std::size_t>> sameAs;  // a later image, the first of its kind
  std::map<std::pair<long long, std::string>, std::size_t> firstOfKind;
  SharedFiles shared;
  Output out;
  HeldRows heldFiles;
  bool anyFileRow = false;
  if (a.csv) out.Add(kCsvHeader);
  {
    Progress progress(inputs.size());
    RunInOrder(
        inputs.size(), Workers(inputs.size()),
        [&](std::size_t n) {
          Job& job = jobs[n];
          try {
            AuditImage(inputs[n], job, fileRow, a.files);
          } catch (const std::exception& e) {
            job = Job{};
            job.row.image = inputs[n].path;
            job.row.outcome = OpenOutcome::SilentEnd;
            job.row.reason = std::string("stopped: ") + e.what();
          }
        },
        [&](std::size_t n) { progress.Show(n + 1, inputs[n].path); },
        [&](std::size_t n) {
          Job job = std::move(jobs[n]);
          const auto index = static_cast<std::uint32_t>(rows.size());
          bool identical = false;
          if (!job.row.sha256.empty()) {
            const auto [it, inserted] = firstOfKind.emplace(std::make_pair(job.row.size, job.row.sha256), n);
            if (!inserted) {
              sameAs.emplace_back(n, it->second);
              identical = true;
            }
          }
          if (!identical) shared.Add(index, job.digests);
          progress.Clear();
          if (plain) {
            out.Add(PlainImage(job.row) + "\n");
            out.Add(job.fileRows);
          } else if (!job.fileRows.empty()) {
            heldFiles.Add(anyFileRow || !a.json ? job.fileRows : job.fileRows.substr(2));
            anyFileRow = true;
          }
          rows.push_back(std::move(job.row));
        });
  }
  shared.Finish();
  std::size_t notFully = 0;
  for (const ImageRow& r : rows) notFully += r.ListedFully() ? 0 : 1;

  if (a.json) {
    out.Add("{\"images\": [");
    for (std::size_t i = 0; i < rows.size(); ++i) out.Add((i ? ", " : "") + JsonImage(rows[i]));
    out.Add("]");
    if (a.files) {
      out.Add(", \"files\": [");
      heldFiles.CopyTo(out);
      out.Add("]");
    }
    out.Add(", \"identical_images\": [");
    for (std::size_t k = 0; k < sameAs.size(); ++k) {
      std::string object = k ? ", {" : "{";
      Text(object, "image", rows[sameAs[k].first].image, true);
      Text(object, "same_as", rows[sameAs[k].second].image);
      out.Add(object + "}");
    }
    out.Add("], \"shared_files\": [");
    bool first = true;
    shared.ForEach([&](const SharedFiles::Group& g) {
      std::string object = first ? "{" : ", {";
      first = false;
      Text(object, "sha256", g.sha256, true);
      Number(object, "bytes", g.bytes);
      object += ", \"files\": [";
      for (std::size_t p = 0; p < g.places.size(); ++p) {
        object += p ? ", {" : "{";
        Text(object, "image", rows[g.places[p].image].image, true);
        Text(object, "name", Utf8FromLatin1(g.places[p].name));
        object += "}";
      }
      out.Add(object + "]}");
    });
    out.Add("]}\n");
  } else if (a.csv) {
    for (const ImageRow& r : rows) out.Add(CsvImage(r));
    heldFiles.CopyTo(out);
    for (const auto& [later, earlier] : sameAs)
      out.Add(CsvLine({{0, "identical_image"}, {1, PrintableFromUtf8(rows[later].image)}, {15, rows[later].sha256},
                       {16, PrintableFromUtf8(rows[earlier].image)}}));
    shared.ForEach([&](const SharedFiles::Group& g) {
      for (const SharedFiles::Place& p : g.places)
        out.Add(CsvLine({{0, "shared_file"}, {1, PrintableFromUtf8(rows[p.image].image)},
                         {11, PrintableFromLatin1(p.name)}, {13, std::to_string(g.bytes)}, {15, g.sha256}}));
    });
  } else {
    if (!rows.empty()) out.Add(TotalLine(rows, sameAs.size(), shared.Count()));
    for (const auto& [later, earlier] : sameAs)
      out.Add("identical: " + PrintableFromUtf8(rows[later].image) + " is " + PrintableFromUtf8(rows[earlier].image) + "\n");
    if (a.files || a.verbose)
      shared.ForEach([&](const SharedFiles::Group& g) {
        std::string line = "shared: " + g.sha256 + " (" + std::to_string(g.bytes) + " bytes):";
        for (const SharedFiles::Place& p : g.places)
          line += " " + PrintableFromUtf8(rows[p.image].image) + " " + PrintableFromLatin1(p.name) + ";";
        line.back() = '\n';
        out.Add(line);
      });
  }
  out.Flush();
  if (notFully == 0) return 0;
  if (plain) Err(std::to_string(notFully) + " of " + Plural(static_cast<long long>(rows.size()), "image", "images") + " not listed fully");
  return 1;
}

}  // namespace vorlip::cli
