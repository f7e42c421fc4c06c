// The directory of a CP/M disk under one parameter set: every entry must be
// plausible for the set to be taken (a file's entry: a user of 0-15, a name
// of printable 7-bit bytes not starting with a blank, RC at most 0x80, its
// blocks outside the directory and inside the disk, as many blocks as its
// records need, no block of another entry; otherwise free, a label or date
// stamps), and at least one entry a file.  Files are the entries of one
// user and name, in extent order.
#include <algorithm>
#include <array>
#include <tuple>

#include "dos/cpm/cpm.h"

namespace vorlip {

namespace {

bool PrintableName(const std::uint8_t* e) {
  if ((e[1] & 0x7F) == ' ') return false;
  for (int i = 1; i <= 11; ++i) {
    const int c = e[i] & 0x7F;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string Text(const std::uint8_t* from, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(from[i] & 0x7F);
  return out;
}

int Extent(const std::uint8_t* e) { return e[12] + 32 * e[14]; }

}  // namespace

std::optional<std::vector<CpmRecord>> ReadCpmDirectory(const CpmDisk& disk) {
  const CpmParameters& p = disk.Parameters();
  if (disk.DirectoryMissing() > 0) return std::nullopt;
  const std::vector<std::uint8_t>& dir = disk.Directory();
  const int exm = p.ExtentMask();
  if (exm < 0) return std::nullopt;
  const int blocks = p.Blocks();
  const int dirBlocks = p.DirectoryBlocks();

  std::vector<CpmRecord> records;
  std::vector<bool> used(static_cast<std::size_t>(std::max(blocks, 0)), false);
  // A file's entry: its user and 7-bit name, its extent, its number.
  struct FileEntry {
    int user;
    std::array<char, 11> name;
    int extent;
    int entry;
    auto Key() const { return std::tie(user, name, extent, entry); }
  };
  std::vector<FileEntry> fileEntries;
  for (int n = 0; n < p.dirEntries; ++n) {
    const std::uint8_t* e = dir.data() + static_cast<std::size_t>(n) * kCpmEntrySize;
    const int user = e[0];
    if (user == kCpmFreeUser) {
      bool formatted = true;
      for (int i = 1; i <= 11; ++i) formatted = formatted && e[i] == kCpmFreeUser;
      if (formatted || !PrintableName(e)) continue;
      CpmRecord r;
      r.kind = EntryClass::Free;
      r.user = user;
      r.name = Text(e + 1, 8);
      r.type = Text(e + 9, 3);
      r.entries = {n};
      r.firstEntry = n;
      records.push_back(r);
      continue;
    }
    if (user == kCpmLabel || user == kCpmDateStamps) {
      CpmRecord r;
      r.kind = user == kCpmLabel ? EntryClass::Label : EntryClass::DateStamp;
      r.user = user;
      r.name = user == kCpmLabel ? Text(e + 1, 8) : std::string(8, ' ');
      r.type = user == kCpmLabel ? Text(e + 9, 3) : std::string(3, ' ');
      r.entries = {n};
      r.firstEntry = n;
      records.push_back(r);
      continue;
    }
    if (user >= kCpmUsers || !PrintableName(e) || e[15] > 0x80 || e[12] > 31 || e[14] > 63) return std::nullopt;
    const wide inEntry = static_cast<wide>(e[12] & exm) * 128 + e[15];
    const wide needed = (inEntry * kCpmRecord + p.blockSize - 1) / p.blockSize;
    wide held = 0;
    const CpmDisk::EntryBlocks entryBlocks = disk.Blocks(n);
    for (int k = 0; k < entryBlocks.count; ++k) {
      const int block = entryBlocks.numbers[static_cast<std::size_t>(k)];
      if (block == 0) continue;
      if (block < dirBlocks || block >= blocks || used[static_cast<std::size_t>(block)]) return std::nullopt;
      used[static_cast<std::size_t>(block)] = true;
      ++held;
    }
    if (held != needed) return std::nullopt;
    FileEntry f{user, {}, Extent(e), n};
    for (int i = 0; i < 11; ++i) f.name[static_cast<std::size_t>(i)] = static_cast<char>(e[1 + i] & 0x7F);
    fileEntries.push_back(f);
  }

  // Each file's entries together, in extent order.
  std::sort(fileEntries.begin(), fileEntries.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.Key() < b.Key(); });
  for (std::size_t from = 0; from < fileEntries.size();) {
    std::size_t to = from + 1;
    while (to < fileEntries.size() && fileEntries[to].user == fileEntries[from].user &&
           fileEntries[to].name == fileEntries[from].name)
      ++to;
    for (std::size_t k = from + 1; k < to; ++k)
      if (fileEntries[k].extent / (exm + 1) == fileEntries[k - 1].extent / (exm + 1)) return std::nullopt;
    const std::uint8_t* first = dir.data() + static_cast<std::size_t>(fileEntries[from].entry) * kCpmEntrySize;
    const std::uint8_t* last = dir.data() + static_cast<std::size_t>(fileEntries[to - 1].entry) * kCpmEntrySize;
    CpmRecord r;
    r.kind = EntryClass::File;
    r.user = fileEntries[from].user;
    r.name.assign(fileEntries[from].name.data(), 8);
    r.type.assign(fileEntries[from].name.data() + 8, 3);
    for (std::size_t k = from; k < to; ++k) r.entries.push_back(fileEntries[k].entry);
    r.firstEntry = fileEntries[from].entry;
    r.records = Extent(last) * 128 + last[15];
    r.readOnly = (first[9] & 0x80) != 0;
    r.system = (first[10] & 0x80) != 0;
    r.archived = (first[11] & 0x80) != 0;
    records.push_back(std::move(r));
    from = to;
  }
  bool anyFile = false;
  for (const CpmRecord& r : records) anyFile = anyFile || r.kind == EntryClass::File;
  if (!anyFile) return std::nullopt;
  // In directory order of their first entries (each entry is one record's at most).
  std::vector<std::pair<int, std::size_t>> order;
  order.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) order.emplace_back(records[i].firstEntry, i);
  std::sort(order.begin(), order.end());
  std::vector<CpmRecord> ordered;
  ordered.reserve(records.size());
  for (const auto& [entry, i] : order) ordered.push_back(std::move(records[i]));
  return ordered;
}

}  // namespace vorlip
