// Writes the seed corpus of the content readers: one file of each kind as
// the disks hold them, and broken ones, into the folder given.
#include <cstdio>
#include <filesystem>

#include "testkit/content_files.h"

using namespace vorlip::testing;

namespace {

// The pieces are appended in the order given with nothing between them, so the caller supplies
// whole records and an empty list gives no bytes.
Bytes Joined(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  // A folder that exists already is accepted and not emptied, so a seed renamed below leaves its
  // old file behind.
  std::filesystem::create_directories(folder);
  const Bytes program = SampleProgram(), module = SampleModule();
  // The cut seeds take the first 20 and 300 bytes, so the sample program and module must be at
  // least that long. In module-lengths each record's second argument carries on from the one
  // before: 0x6000 + 255 = 0x60FF, then 0x60FF + 256 = 0x61FF.
  const struct {
    const char* name;
    Bytes bytes;
  } seeds[] = {
      {"program", program},
      {"program-cut", Bytes(program.begin(), program.begin() + 20)},
      {"module", module},
      {"module-cut", Bytes(module.begin(), module.begin() + 300)},
      {"module-lengths", Joined({LoadBlockRecord(0x01, 0x6000, 255), LoadBlockRecord(0x02, 0x60FF, 256),
                                 LoadBlockRecord(0x03, 0x61FF, 1), ModuleRecord(0x05, 0, Bytes(256, 'N'))})},
      {"text", SampleText()},
      {"text-crlf", Bytes{'A', '\r', '\n', 'B', '\r', '\n', 0x1A, 0x1A}},
      {"binary", SampleBinary()},
  };
  for (const auto& seed : seeds) WriteFile((folder / seed.name).string(), seed.bytes);
  std::printf("%zu content seeds in %s\n", std::size(seeds), folder.string().c_str());
  return 0;
}
