/*
 * Turns named members into archive bytes held in memory, by two separate routes. The ar route
 * formats its headers by hand and needs no library. The other drives libarchive's writer, whose
 * output arrives through Append into one growing buffer. A build without libarchive keeps both
 * entry points, so callers ask CanBuildArchives first, since BuildArchive then throws.
 */
#include "testkit/archive_builder.h"

#include <cstdio>
#include <stdexcept>

#ifdef VORLIP_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace vorlip::testing {

Bytes BuildGnuAr(const std::vector<Member>& members) {
  const std::string magic = "!<arch>\n";
  Bytes out(magic.begin(), magic.end());
  for (const Member& m : members) {
    char header[61];
    // The field widths add up to 60: 16+12+6+6+8+10 and the two end characters. The slash ends the
    // name and takes a place in its 16, so a name may have at most 15 characters.
    std::snprintf(header, sizeof header, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", (m.name + "/").c_str(), "0", "0", "0", "644",
                  m.bytes.size());
    out.insert(out.end(), header, header + 60);
    out.insert(out.end(), m.bytes.begin(), m.bytes.end());
    // Headers start at even offsets. The size field keeps the unpadded count: 5 bytes are recorded
    // as 5 but take up 6.
    if (m.bytes.size() % 2) out.push_back('\n');
  }
  return out;
}

#ifndef VORLIP_HAVE_LIBARCHIVE

bool CanBuildArchives() { return false; }
Bytes BuildArchive(ArchiveKind, const std::vector<Member>&) { throw std::runtime_error("no libarchive to write with"); }

#else

namespace {

// The returned count tells libarchive how much was taken; the whole block is.
la_ssize_t Append(archive*, void* out, const void* data, size_t size) {
  auto* bytes = static_cast<Bytes*>(out);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
  return static_cast<la_ssize_t>(size);
}

// Warnings pass, because libarchive's codes fall as they worsen and only those below ARCHIVE_WARN
// throw.
void Check(archive* a, int result) {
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
    case ArchiveKind::TarBz2:
    case ArchiveKind::TarXz:
    case ArchiveKind::TarZst:
      Check(a, archive_write_set_format_pax_restricted(a));
      break;
    case ArchiveKind::Gzip:
    case ArchiveKind::Xz:
    case ArchiveKind::Bz2:
    case ArchiveKind::Zst:
      Check(a, archive_write_set_format_raw(a));
      break;
  }
  // Adds the compression around the format chosen above. TarGz already has its filter, so it lands
  // in the default with Zip and SevenZip.
  switch (kind) {
    case ArchiveKind::Gzip: Check(a, archive_write_add_filter_gzip(a)); break;
    case ArchiveKind::TarBz2:
    case ArchiveKind::Bz2: Check(a, archive_write_add_filter_bzip2(a)); break;
    case ArchiveKind::TarXz:
    case ArchiveKind::Xz: Check(a, archive_write_add_filter_xz(a)); break;
    case ArchiveKind::TarZst:
    case ArchiveKind::Zst: Check(a, archive_write_add_filter_zstd(a)); break;
    default: break;
  }
  // The raw format has no member headers and holds one entry, so the loop stops after the first
  // member.
  const bool single = kind == ArchiveKind::Gzip || kind == ArchiveKind::Xz || kind == ArchiveKind::Bz2 ||
                      kind == ArchiveKind::Zst;
  // Without this the last block would be padded to full block size, leaving stray bytes after the
  // archive.
  Check(a, archive_write_set_bytes_in_last_block(a, 1));
  Check(a, archive_write_open(a, &out, nullptr, Append, nullptr));
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    const long long size = m.zeros > 0 ? m.zeros : static_cast<long long>(m.bytes.size());
    archive_entry_set_size(e, static_cast<la_int64_t>(size));
    Check(a, archive_write_header(a, e));
    const Bytes zeros(m.zeros > 0 ? 1 << 20 : 0, 0);
    long long at = 0;
    // A run of zeros reuses one 1 MiB buffer: 2.5 MiB goes out as 1, 1 and 0.5 MiB. The position
    // advances by what was accepted, which may be less than the chunk.
    while (at < size) {
      const std::size_t chunk = static_cast<std::size_t>(std::min<long long>(size - at, 1 << 20));
      const std::uint8_t* from = m.zeros > 0 ? zeros.data() : m.bytes.data() + at;
      const la_ssize_t n = archive_write_data(a, from, chunk);
      if (n <= 0) throw std::runtime_error(std::string("libarchive: ") + archive_error_string(a));
      at += n;
    }
    archive_entry_free(e);
    if (single) break;
  }
  // Closing flushes the filters and writes the archive's trailer through Append, so it must come
  // before the buffer is returned.
  Check(a, archive_write_close(a));
  archive_write_free(a);
  return out;
}

#endif

}  // namespace vorlip::testing
