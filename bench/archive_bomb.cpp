// Writes archives that inflate far past their size, for timing how soon
// vorlip-cli gives up on them: a disk image, then a member of zeros, then
// another image, as tar behind bzip2, xz, gzip and zstd.
//
//   vorlip_archive_bomb FOLDER [GIB]   (GIB of zeros, default 8)
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "testkit/archive_builder.h"
#include "testkit/sample_disks.h"

int main(int argc, char** argv) {
  using namespace vorlip::testing;
  if (argc < 2 || argc > 3) {
    std::fputs("usage: vorlip_archive_bomb FOLDER [GIB]\n", stderr);
    return 2;
  }
  try {
    const long long zeros = (argc == 3 ? std::atoll(argv[2]) : 8) << 30;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::vector<Member> members = {
        {"first.dsk", vorlip::samples::LargestJv1()}, {"zeros", {}, zeros}, {"after.dsk", vorlip::samples::LargestJv1()}};
    const struct {
      const char* name;
      ArchiveKind kind;
    } kinds[] = {{"bomb.tar.bz2", ArchiveKind::TarBz2},
                 {"bomb.tar.xz", ArchiveKind::TarXz},
                 {"bomb.tar.gz", ArchiveKind::TarGz},
                 {"bomb.tar.zst", ArchiveKind::TarZst}};
    for (const auto& k : kinds) {
      WriteFile((folder / k.name).string(), BuildArchive(k.kind, members));
      std::printf("%s\n", k.name);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
