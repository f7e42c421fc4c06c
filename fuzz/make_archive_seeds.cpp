// Writes the seed corpus of the archive target: the sample images inside
// each kind of archive the builders write (zip, 7z, tar behind gzip, bzip2,
// xz and zstd, a single file behind each of those, GNU ar).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/archive_builder.h"
#include "testkit/sample_disks.h"

int main(int argc, char** argv) {
  using namespace vorlip::testing;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  if (!CanBuildArchives()) {
    std::printf("no archives to write: the build has no libarchive\n");
    return 0;
  }
  // A few small images, one of them inside an archive inside the archive.
  std::vector<Member> members;
  for (const auto& sample : vorlip::samples::SeedImages()) {
    if (sample.bytes.size() > 200 * 1024 || members.size() >= 3) continue;
    members.push_back({sample.name, sample.bytes});
  }
  members.push_back({"notes.txt", {'n', 'o', 't', 'e', 's', '\n'}});
  members.push_back({"inner.zip", BuildArchive(ArchiveKind::Zip, {members.front()})});
  const struct {
    const char* name;
    ArchiveKind kind;
  } kinds[] = {{"zip", ArchiveKind::Zip},   {"7z", ArchiveKind::SevenZip}, {"tar.gz", ArchiveKind::TarGz},
               {"tar.bz2", ArchiveKind::TarBz2}, {"tar.xz", ArchiveKind::TarXz},  {"tar.zst", ArchiveKind::TarZst},
               {"gz", ArchiveKind::Gzip},    {"bz2", ArchiveKind::Bz2},       {"xz", ArchiveKind::Xz},
               {"zst", ArchiveKind::Zst}};
  int n = 0;
  for (const auto& k : kinds) {
    WriteFile((folder / (std::string("archive.") + k.name)).string(), BuildArchive(k.kind, members));
    ++n;
  }
  WriteFile((folder / "archive.ar").string(), BuildGnuAr({{"disk.dsk", members.front().bytes}}));
  ++n;
  std::printf("%d seed archives in %s\n", n, folder.string().c_str());
  return 0;
}
