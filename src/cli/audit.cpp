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
#include "cli/audit.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archives/archives.h"
#include "cli/console_window.h"
#include "cli/entry_bytes.h"
#include "cli/image_inputs.h"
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
#include "state/sha256.h"

namespace vorlip::cli {

namespace {

constexpr int kCpmLayout = 1;  // a CP/M directory (32-byte entries of its own family)


struct FileRow {
  std::string name;  // as the window shows it (NAME/EXT), Latin-1
  std::optional<long long> size;  // the entry's exact size
  long long bytes = 0;            // whole sectors gathered
  std::optional<std::string> kind;
  std::string sha256;  // of the bytes gathered; empty when they cannot be read
  std::string error;   // why not
};

struct ImageRow {
  std::string image;
  std::string sha256;  // of the image file; empty when it cannot be read
  long long size = 0;
  std::string container;
  std::string reading;
  int layout = 0;  // entry size of the directory read, 0: none, kCpmLayout: CP/M
  int files = 0, others = 0, damagedFiles = 0;
  std::size_t damagedSectors = 0;
  OpenResult open;
  std::string reason;
  std::vector<FileRow> fileRows;

  bool ListedFully() const { return open.outcome == OpenOutcome::Listed; }
};

std::string FileDigest(const std::string& path, long long& size) {
  std::ifstream in(PathFromText(path), std::ios::binary);
  if (!in) return "";
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return "";
  size = static_cast<long long>(bytes.size());
  return Sha256Hex(bytes.data(), bytes.size());
}

ImageRow AuditImage(const Input& in) {
  ImageRow row;
  row.image = in.path;
  if (!in.refusal.empty()) {
    row.open.outcome = OpenOutcome::OpenError;
    row.reason = in.refusal;
    return row;
  }
  ConsoleWindow w(in.path, ".", false, false);
  State s;
  std::string why;
  if (!in.archive.empty() && !GiveArchivedImage(s, PathFromText(in.archive), in.member, in.path, why)) {
    row.open.outcome = OpenOutcome::OpenError;
    row.reason = why;
    return row;
  }
  row.open = OpenCommand(s, w);
  ReportNoDirectory(row.open, false);
  row.reason = OpenReason(s, in.path, row.open, w.Messages());
  // Hashed once the Open command has read it: a file it cannot open is not read here either.
  if (s.archivedBytes) {
    row.size = static_cast<long long>(s.archivedBytes->size());
    row.sha256 = Sha256Hex(s.archivedBytes->data(), s.archivedBytes->size());
  } else if (row.open.outcome != OpenOutcome::OpenError) {
    row.sha256 = FileDigest(in.path, row.size);
  }
  row.container = s.filetype;
  row.reading = row.open.reading;
  const bool listed = row.open.outcome == OpenOutcome::Listed || row.open.outcome == OpenOutcome::PartialListing ||
                      row.open.outcome == OpenOutcome::NoDirectory;
  if (!listed && s.List1.ListCount() == 0) return row;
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
    const EntryBytes bytes = ReadEntryBytes(s, i);
    if (bytes.read) {
      file.size = bytes.size;
      file.bytes = static_cast<long long>(bytes.bytes.size());
      file.kind = KindName(KindOnDisk(s, KindOfBytes(FileBytes(bytes.bytes).first(bytes.ExactLength()))));
      file.sha256 = Sha256Hex(bytes.bytes.data(), bytes.bytes.size());
    } else {
      file.error = bytes.error;
    }
    row.fileRows.push_back(std::move(file));
  }
  return row;
}

// Images byte for byte the same: each later one with the first of its kind.
std::map<std::size_t, std::size_t> SameImages(const std::vector<ImageRow>& rows) {
  std::map<std::size_t, std::size_t> sameAs;
  std::map<std::pair<long long, std::string>, std::size_t> first;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].sha256.empty()) continue;
    const auto [it, inserted] = first.emplace(std::make_pair(rows[i].size, rows[i].sha256), i);
    if (!inserted) sameAs[i] = it->second;
  }
  return sameAs;
}

struct SharedFile {
  std::string sha256;
  long long bytes = 0;
  std::vector<std::pair<std::size_t, std::size_t>> places;  // image row, file row
};

// Files of one digest on more than one image (the first of identical images
// standing for them all), in the order their digests are first met; empty
// files, alike everywhere, are left out.
std::vector<SharedFile> SharedFiles(const std::vector<ImageRow>& rows, const std::map<std::size_t, std::size_t>& sameAs) {
  std::vector<SharedFile> groups;
  std::map<std::string, std::size_t> bySha;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (sameAs.count(i)) continue;
    for (std::size_t k = 0; k < rows[i].fileRows.size(); ++k) {
      const FileRow& f = rows[i].fileRows[k];
      if (f.sha256.empty() || f.bytes == 0) continue;
      const auto [it, inserted] = bySha.emplace(f.sha256, groups.size());
      if (inserted) groups.push_back({f.sha256, f.bytes, {}});
      groups[it->second].places.emplace_back(i, k);
    }
  }
  std::vector<SharedFile> shared;
  for (SharedFile& g : groups) {
    std::set<std::size_t> images;
    for (const auto& place : g.places) images.insert(place.first);
    if (images.size() > 1) shared.push_back(std::move(g));
  }
  return shared;
}

const char* LayoutText(int layout) { return layout == kCpmLayout ? "CP/M" : layout == 48 ? "48-byte entries" : layout == 32 ? "32-byte entries" : "no layout"; }

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --- plain text ------------------------------------------------------------

std::string PlainImage(const ImageRow& r) {
  std::string line = PrintableFromUtf8(r.image) + ": ";
  if (r.container.empty()) return line + OpenVerdict(r.open, 0) + ": " + r.reason;
  line += r.container + ", " + r.reading + " reading, " + LayoutText(r.layout) + ", " +
          Plural(r.files, "file", "files") + ", " + Plural(r.others, "other record", "other records") + ", " +
          Plural(static_cast<long long>(r.damagedSectors), "damaged sector", "damaged sectors") + " (" +
          Plural(r.damagedFiles, "file holds them", "files hold them") + "); " + OutcomeName(r.open.outcome);
  if (!r.reason.empty()) line += ": " + r.reason;
  return line;
}

std::string PlainFile(const FileRow& f) {
  std::string line = "  " + PrintableFromLatin1(f.name) + "  ";
  if (f.sha256.empty()) return line + "not read: " + PrintableFromUtf8(f.error);
  return line + (f.size ? std::to_string(*f.size) : std::string("?")) + " bytes  " + *f.kind + "  " + f.sha256;
}

// --- JSON ------------------------------------------------------------------

void Key(std::string& out, const char* key) {
  out += "\"";
  out += key;
  out += "\": ";
}

void Text(std::string& out, const char* key, const std::string& utf8, bool first = false) {
  if (!first) out += ", ";
  Key(out, key);
  if (utf8.empty())
    out += "null";
  else
    AppendJsonString(out, ValidUtf8(utf8));
}

void Number(std::string& out, const char* key, long long n) {
  out += ", ";
  Key(out, key);
  out += std::to_string(n);
}

std::string JsonReport(const std::vector<ImageRow>& rows, const std::map<std::size_t, std::size_t>& sameAs,
                       const std::vector<SharedFile>& shared, bool files) {
  std::string out = "{\"images\": [";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ImageRow& r = rows[i];
    out += i ? ", {" : "{";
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
    Text(out, "outcome", OutcomeName(r.open.outcome));
    Text(out, "reason", r.reason);
    out += "}";
  }
  out += "]";
  if (files) {
    out += ", \"files\": [";
    bool first = true;
    for (const ImageRow& r : rows)
      for (const FileRow& f : r.fileRows) {
        out += first ? "{" : ", {";
        first = false;
        Text(out, "image", r.image, true);
        Text(out, "name", Utf8FromLatin1(f.name));
        out += ", \"size\": " + (f.size ? std::to_string(*f.size) : std::string("null"));
        Number(out, "bytes", f.bytes);
        Text(out, "kind", f.kind ? *f.kind : "");
        Text(out, "sha256", f.sha256);
        Text(out, "error", f.error);
        out += "}";
      }
    out += "]";
  }
  out += ", \"identical_images\": [";
  bool first = true;
  for (const auto& [later, earlier] : sameAs) {
    out += first ? "{" : ", {";
    first = false;
    Text(out, "image", rows[later].image, true);
    Text(out, "same_as", rows[earlier].image);
    out += "}";
  }
  out += "], \"shared_files\": [";
  for (std::size_t g = 0; g < shared.size(); ++g) {
    out += g ? ", {" : "{";
    Text(out, "sha256", shared[g].sha256, true);
    Number(out, "bytes", shared[g].bytes);
    out += ", \"files\": [";
    for (std::size_t p = 0; p < shared[g].places.size(); ++p) {
      const auto [i, k] = shared[g].places[p];
      out += p ? ", {" : "{";
      Text(out, "image", rows[i].image, true);
      Text(out, "name", Utf8FromLatin1(rows[i].fileRows[k].name));
      out += "}";
    }
    out += "]}";
  }
  return out + "]}\n";
}

// --- CSV (RFC 4180: a field with a comma, a quote or a line end is quoted,
// its quotes doubled) --------------------------------------------------------

std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

constexpr const char* kCsvHeader =
    "record,image,container,reading,layout,files,other_records,damaged_sectors,damaged_files,outcome,reason,"
    "name,size,bytes,kind,sha256,same_as\r\n";

// One line of the 17 columns, from the given ones (by column number).
std::string CsvLine(const std::map<int, std::string>& fields) {
  std::string line;
  for (int c = 0; c < 17; ++c) {
    if (c) line += ",";
    if (const auto it = fields.find(c); it != fields.end()) line += Field(it->second);
  }
  return line + "\r\n";
}

std::string CsvReport(const std::vector<ImageRow>& rows, const std::map<std::size_t, std::size_t>& sameAs,
                      const std::vector<SharedFile>& shared, bool files) {
  std::string out = kCsvHeader;
  for (const ImageRow& r : rows) {
    std::map<int, std::string> f = {{0, "image"}, {1, PrintableFromUtf8(r.image)}, {9, OutcomeName(r.open.outcome)},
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
    out += CsvLine(f);
  }
  if (files)
    for (const ImageRow& r : rows)
      for (const FileRow& file : r.fileRows) {
        std::map<int, std::string> f = {{0, "file"}, {1, PrintableFromUtf8(r.image)}, {11, PrintableFromLatin1(file.name)},
                                        {13, std::to_string(file.bytes)}, {15, file.sha256}};
        if (file.size) f[12] = std::to_string(*file.size);
        if (file.kind) f[14] = *file.kind;
        if (!file.error.empty()) f[10] = file.error;
        out += CsvLine(f);
      }
  for (const auto& [later, earlier] : sameAs)
    out += CsvLine({{0, "identical_image"}, {1, PrintableFromUtf8(rows[later].image)}, {15, rows[later].sha256},
                    {16, PrintableFromUtf8(rows[earlier].image)}});
  for (const SharedFile& g : shared)
    for (const auto& [i, k] : g.places)
      out += CsvLine({{0, "shared_file"}, {1, PrintableFromUtf8(rows[i].image)},
                      {11, PrintableFromLatin1(rows[i].fileRows[k].name)}, {13, std::to_string(g.bytes)},
                      {15, g.sha256}});
  return out;
}

}  // namespace

int Audit(const Arguments& a) {
  const std::vector<Input> inputs = ImageInputs(a.operands, a.recursive);
  std::vector<ImageRow> rows;
  rows.reserve(inputs.size());
  {
    Progress progress(inputs.size());
    for (std::size_t n = 0; n < inputs.size(); ++n) {
      progress.Show(n + 1, inputs[n].path);
      try {
        rows.push_back(AuditImage(inputs[n]));
      } catch (const std::exception& e) {
        ImageRow row;
        row.image = inputs[n].path;
        row.open.outcome = OpenOutcome::SilentEnd;
        row.reason = std::string("stopped: ") + e.what();
        rows.push_back(std::move(row));
      }
    }
  }
  const std::map<std::size_t, std::size_t> sameAs = SameImages(rows);
  const std::vector<SharedFile> shared = SharedFiles(rows, sameAs);
  bool fully = true;
  for (const ImageRow& r : rows) fully = fully && r.ListedFully();

  if (a.json) {
    Out(JsonReport(rows, sameAs, shared, a.files));
  } else if (a.csv) {
    Out(CsvReport(rows, sameAs, shared, a.files));
  } else {
    std::string out;
    for (const ImageRow& r : rows) {
      out += PlainImage(r) + "\n";
      if (a.files)
        for (const FileRow& f : r.fileRows) out += PlainFile(f) + "\n";
    }
    for (const auto& [later, earlier] : sameAs)
      out += "identical: " + PrintableFromUtf8(rows[later].image) + " is " + PrintableFromUtf8(rows[earlier].image) + "\n";
    for (const SharedFile& g : shared) {
      out += "shared: " + g.sha256 + " (" + std::to_string(g.bytes) + " bytes):";
      for (const auto& [i, k] : g.places)
        out += " " + PrintableFromUtf8(rows[i].image) + " " + PrintableFromLatin1(rows[i].fileRows[k].name) + ";";
      out.back() = '\n';
    }
    Out(out);
  }
  return fully ? 0 : 1;
}

}  // namespace vorlip::cli
