#pragma once
// The walk over an archive's members (archive_reader.cpp).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archives/archives.h"

namespace vorlip {

// Sees each member's name, bytes and position in turn; returns false to stop.
using MemberVisit = std::function<bool(const std::string& name, const std::vector<std::uint8_t>& bytes, int position)>;

// Walks every member of the archive at `path`; what cannot be read goes to
// listing.refused, and listing.failure says why the archive cannot be read
// on (it is damaged) or at all.
void WalkArchive(const std::filesystem::path& path, const MemberVisit& visit, ArchiveListing& listing);

}  // namespace vorlip
