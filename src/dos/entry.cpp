#include "dos/entry.h"

#include "dos/cpm/cpm_reading.h"
#include "dos/layout48.h"
#include "image/image.h"

namespace vorlip {

std::string ListText(const ByteBuffer& b, double entry) {
  const char* name =
      reinterpret_cast<const char*>(b.range(entry + kEntryName, kEntryNameLength + kEntryExtensionLength));
  std::string text(name, kEntryNameLength);
  text += ' ';
  text.append(name + kEntryNameLength, kEntryExtensionLength);
  return text;
}

std::string StoredFileName(const ByteBuffer& b, double entry) {
  std::string name;
  for (int i = kEntryName; i < kEntryExtension + kEntryExtensionLength; ++i) {
    if (i == kEntryExtension) name += '.';
    int byte = b.at(entry + i);
    if (byte != ' ') name += static_cast<char>(byte);
  }
  return name;
}

int StoredRecordCount(const ByteBuffer& b, double entry) {
  const int high = b.at(entry + kEntryRecords + 1);
  return b.at(entry + kEntryRecords) + 256 * high;
}

std::optional<EntryFacts> ListedEntryFacts(State& s, std::int32_t sector, std::int32_t slot) {
  // The count is shown as stored, above 32767 too.  The extraction holds it
  // in a 16-bit field and fails on such a count, so an entry can be listed
  // with a count that cannot be copied; the listing reports the disk as it
  // is, the copy refuses it.
  try {
    if (s.cpm) return CpmFacts(s, sector);
    if (s.dir48flag == 1) return Layout48Facts(s, sector, slot);
    SplitLogicalSector(s, Checked16(sector));
    FindSectorQuietly(s);
    if (!SearchAnswer(s).found) return std::nullopt;
    const double entry = s.fpa + static_cast<double>(kEntrySize) * slot;
    s.diskbuf.range(entry, kEntrySize);  // the whole entry must lie inside the image
    return DecodeEntryFacts(s.diskbuf, entry);
  } catch (const RunTimeFailure&) {
    return std::nullopt;
  }
}

std::string ShownName(const std::string& listText) {
  std::string shown;
  bool slashed = false;
  for (char c : listText) {
    if (c != ' ')
      shown += c;
    else if (!slashed) {
      shown += '/';
      slashed = true;
    }
  }
  return shown;
}

}  // namespace vorlip
