#pragma once
// Archives built in code (through libarchive's writer), to hold the images
// the tests build: zip, 7z, tar.gz, and a single file behind gzip.
#include <string>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

enum class ArchiveKind { Zip, SevenZip, TarGz, Gzip };

struct Member {
  std::string name;
  Bytes bytes;
};

// False where the test build has no libarchive to write them with.
bool CanBuildArchives();

// The archive of `members` (Gzip: the first member alone).
Bytes BuildArchive(ArchiveKind kind, const std::vector<Member>& members);

}  // namespace vorlip::testing
