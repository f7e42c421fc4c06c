/*
 * Writes a list of named byte blocks into an archive held wholly in memory. BuildArchive picks
 * format and filter, then feeds the members to libarchive, which hands its output to Append to
 * collect. Without libarchive the same two functions exist, but building throws, so callers ask
 * CanBuildArchives first.
 */
#include "testkit/archive_builder.h"

#include <stdexcept>

#ifdef VORLIP_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace vorlip::testing {

#ifndef VORLIP_HAVE_LIBARCHIVE

bool CanBuildArchives() { return false; }
Bytes BuildArchive(ArchiveKind, const std::vector<Member>&) { throw std::runtime_error("no libarchive to write with"); }

#else

namespace {

// Reporting the full size tells libarchive that the whole block was taken.
la_ssize_t Append(archive*, void* out, const void* data, size_t size) {
  auto* bytes = static_cast<Bytes*>(out);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
  return static_cast<la_ssize_t>(size);
}

void Check(archive* a, int result) {
  // Warnings pass; only results below ARCHIVE_WARN throw.
  if (result < ARCHIVE_WARN) throw std::runtime_error(std::string("libarchive: ") + archive_error_string(a));
}

}  // namespace

bool CanBuildArchives() { return true; }

Bytes BuildArchive(ArchiveKind kind, const std::vector<Member>& members) {
  Bytes out;
  archive* a = archive_write_new();
  switch (kind) {
    case ArchiveKind::Zip: Check(a, archive_write_set_format_zip(a)); break;
    case ArchiveKind::SevenZip: Check(a, archive_write_set_format_7zip(a)); break;
    case ArchiveKind::TarGz:
      Check(a, archive_write_set_format_pax_restricted(a));
      Check(a, archive_write_add_filter_gzip(a));
      break;
    case ArchiveKind::Gzip:
      Check(a, archive_write_set_format_raw(a));
      Check(a, archive_write_add_filter_gzip(a));
      break;
  }
  // A last block size of 1 keeps libarchive from padding the end of the output.
  Check(a, archive_write_set_bytes_in_last_block(a, 1));
  Check(a, archive_write_open(a, &out, nullptr, Append, nullptr));
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, static_cast<la_int64_t>(m.bytes.size()));
    Check(a, archive_write_header(a, e));
    std::size_t at = 0;
    // A write may take fewer bytes than offered, so the position advances by the count returned.
    // An empty member skips the loop.
    while (at < m.bytes.size()) {
      const std::size_t chunk = std::min<std::size_t>(m.bytes.size() - at, 1 << 20);
      const la_ssize_t n = archive_write_data(a, m.bytes.data() + at, chunk);
      if (n <= 0) throw std::runtime_error(std::string("libarchive: ") + archive_error_string(a));
      at += static_cast<std::size_t>(n);
    }
    archive_entry_free(e);
    // The raw format holds a single entry.
    if (kind == ArchiveKind::Gzip) break;
  }
  // Closing flushes what is still buffered into out, so it must precede the return.
  Check(a, archive_write_close(a));
  archive_write_free(a);
  return out;
}

#endif

}  // namespace vorlip::testing
