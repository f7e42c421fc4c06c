#pragma once
// Whether a file is there already with the bytes a copy would write.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace vorlip {

// True when what has the name `path` is a regular file (not a link) of
// exactly `count` bytes, equal to `bytes`.  Only reads it.
bool HoldsExactly(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t count);

}  // namespace vorlip
