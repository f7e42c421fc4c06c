#pragma once
// Archives built in code (through libarchive's writer), to hold the images
// the tests build: zip, 7z, tar behind each compression, a single file
// behind gzip, xz, bzip2 or zstd, and a GNU ar archive as GNU ar writes it.
#include <string>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

enum class ArchiveKind { Zip, SevenZip, TarGz, TarBz2, TarXz, TarZst, Gzip, Xz, Bz2, Zst };

struct Member {
  std::string name;
  Bytes bytes;
  long long zeros = 0;  // with no bytes: a member of this many zero bytes, written a piece at a time
};

// False where the test build has no libarchive to write them with.
bool CanBuildArchives();

// The archive of `members` (Gzip: the first member alone).
Bytes BuildArchive(ArchiveKind kind, const std::vector<Member>& members);

// A GNU ar archive of `members` (short names), as GNU ar writes one by
// default: every member's mode "644", with no file-type bits.  Built
// without libarchive, whose writer always sets them.
Bytes BuildGnuAr(const std::vector<Member>& members);

}  // namespace vorlip::testing
