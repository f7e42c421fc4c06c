// A load module's records: a type byte (00 to 1F), a length byte, then that
// many bytes.  01 loads a block (its length counts the 2-byte address, and
// 0, 1, 2 mean 256, 257, 258), 02 gives the entry and ends the module, 05
// is the header holding the name (length 0 means 256); others are skipped.
#include "content/byte_view.h"
#include "content/content.h"

namespace vorlip {
namespace {

constexpr std::uint8_t kLoadBlock = 0x01;
constexpr std::uint8_t kTransfer = 0x02;
constexpr std::uint8_t kHeader = 0x05;
constexpr std::uint8_t kLastType = 0x1F;

void Read(const ByteView& b, LoadModule& m) {
  wide pos = 0;
  for (;;) {
    if (pos == b.size()) {
      m.error = b.size() == 0 ? "the file is empty" : "the module has no transfer record";
      return;
    }
    const std::uint8_t type = b.at(pos);
    if (type > kLastType) {
      m.error = "the byte " + Hex2(type) + " at offset " + std::to_string(pos) + " is not a record type";
      return;
    }
    if (!b.Holds(pos, 2)) {
      m.error = "the record at offset " + std::to_string(pos) + " runs past the end of the file";
      return;
    }
    wide length = b.at(pos + 1);
    if ((type == kLoadBlock && length <= 2) || (type == kHeader && length == 0)) length += 256;
    const wide data = pos + 2;
    if (!b.Holds(data, length)) {
      m.error = "the record at offset " + std::to_string(pos) + " runs past the end of the file";
      return;
    }
    if (type == kLoadBlock) {
      m.blocks.push_back({b.Word(data), static_cast<std::size_t>(length - 2), static_cast<std::size_t>(data + 2)});
    } else if (type == kHeader) {
      if (!m.name) m.name = b.String(data, length);
    } else if (type == kTransfer) {
      if (length < 2) {
        m.error = "the transfer record at offset " + std::to_string(pos) + " is too short for an address";
        return;
      }
      m.entry = b.Word(data);
      m.end = static_cast<std::size_t>(data + length);
      return;
    }
    pos = data + length;
  }
}

}  // namespace

LoadModule ReadLoadModule(FileBytes bytes) {
  LoadModule m;
  try {
    Read(ByteView(bytes), m);
  } catch (const RunTimeFailure& f) {
    m.entry.reset();
    m.end.reset();
    m.error = f.what();
  }
  return m;
}

std::string LoadMapText(const LoadModule& module, std::size_t size) {
  std::string out;
  if (module.name) out += "name   " + Escaped(*module.name) + "\n";
  // Blocks that follow on from each other show as one range.
  for (std::size_t i = 0; i < module.blocks.size();) {
    const unsigned long long first = module.blocks[i].address;
    unsigned long long length = module.blocks[i].length;
    std::size_t records = 1;
    for (++i; i < module.blocks.size() && module.blocks[i].address == first + length; ++i, ++records)
      length += module.blocks[i].length;
    out += "load   " + Hex4(first) + "-" + Hex4(first + length - (length > 0 ? 1 : 0)) + "  " + std::to_string(length) +
           (length == 1 ? " byte" : " bytes");
    if (records > 1) out += " in " + std::to_string(records) + " records";
    out += "\n";
  }
  out += "entry  " + (module.entry ? Hex4(*module.entry) : std::string("none")) + "\n";
  out += "end    " + (module.end ? std::to_string(*module.end) : std::string("none")) + " of " + std::to_string(size) +
         (size == 1 ? " byte\n" : " bytes\n");
  return out;
}

}  // namespace vorlip
