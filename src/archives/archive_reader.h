#pragma once
// The walk over an archive's members (archive_reader.cpp).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archives/archives.h"

namespace vorlip {

// Sees each member's name, bytes, position and place in turn; returns false
// to stop.
using MemberVisit = std::function<bool(const std::string& name, const std::vector<std::uint8_t>& bytes, int position,
                                       MemberPlace place)>;

// Walks every member of the archive at `path`; what cannot be read goes to
// listing.refused, and listing.failure says why the archive cannot be read
// on (it is damaged) or at all.
void WalkArchive(const std::filesystem::path& path, const MemberVisit& visit, ArchiveListing& listing);

// The bytes of the member at `place` alone: the entries before it are
// passed over (without inflating them where the format allows).
bool ReadArchiveMember(const std::filesystem::path& path, MemberPlace place, std::vector<std::uint8_t>& bytes,
                       std::string& reason);

}  // namespace vorlip
